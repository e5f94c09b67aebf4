// 32-bit coin arithmetic that saturates at the int32 limits instead of wrapping.
#pragma once

#include <cstdint>
#include <limits>

namespace trubelix {

inline int32_t SaturatingAdd(int32_t a, int64_t b) {
  const int64_t r = int64_t(a) + b;
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(r);
}

inline int32_t SaturatingMul(int32_t a, int32_t b) {
  const int64_t r = int64_t(a) * int64_t(b);
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(r);
}

}  // namespace trubelix
