// A counting replacement of the global operator new, for the binaries that measure allocations
// (tests/alloc, bench/alloc). Include it in exactly one source file of such a binary.
// TRUBELIX_ALLOC_TRACE=1 prints the stack of each counted allocation to standard error.
#pragma once

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gCount{0};
bool gTrace = false;
thread_local bool tInside = false;

void Counted() {
  if (!gCounting.load(std::memory_order_relaxed) || tInside) return;
  gCount.fetch_add(1, std::memory_order_relaxed);
  if (!gTrace) return;
  tInside = true;
  void* frames[32];
  const int n = backtrace(frames, 32);
  static const char kLine[] = "---- allocation\n";
  (void)!write(2, kLine, sizeof kLine - 1);
  backtrace_symbols_fd(frames, n, 2);
  tInside = false;
}

void* Allocate(std::size_t n) {
  Counted();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t n, std::align_val_t a) {
  Counted();
  const std::size_t al = std::max(std::size_t(a), sizeof(void*));
  if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
  throw std::bad_alloc();
}

/// Counts the allocations made while it lives (or until Stop).
class AllocationCount {
 public:
  AllocationCount() {
    gCount = 0;
    gCounting = true;
  }
  ~AllocationCount() { gCounting = false; }
  long Stop() {
    gCounting = false;
    return gCount.load();
  }
  long SoFar() const { return gCount.load(); }
};

/// Prints stacks of counted allocations when TRUBELIX_ALLOC_TRACE is set.
inline void SetUpAllocationTrace() {
  gTrace = std::getenv("TRUBELIX_ALLOC_TRACE") != nullptr;
  if (gTrace) {
    void* warm[1];
    backtrace(warm, 1);  // loads the unwinder before counting starts
  }
}

}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  Counted();
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  Counted();
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
