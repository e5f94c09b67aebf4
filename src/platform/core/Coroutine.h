// C++20 coroutine support names in std: <coroutine> where the standard library has it; else the
// same machinery from <experimental/coroutine> (older libc++, as in the web toolchain), which the
// compiler accepts for C++20 coroutines.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
