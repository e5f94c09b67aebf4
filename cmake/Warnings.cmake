# Warnings on and treated as errors for our own targets (not for system headers).
function(trubelix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-unused-parameter -Wno-missing-field-initializers
    # GCC 12 reports false positives from inlined std::string code at -O3.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict -Wno-array-bounds -Wno-stringop-overflow>)
  if(EMSCRIPTEN)
    # The web build's clang warns where the desktop's GCC (which gates -Werror) does not.
    target_compile_options(${target} PRIVATE -Wno-error -Wno-dollar-in-identifier-extension
      -Wno-deprecated-experimental-coroutine)
  endif()
  if(TRUBELIX_SANITIZE)
    # Sanitizer instrumentation makes GCC's flow analysis report values as maybe uninitialised.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  endif()
endfunction()
