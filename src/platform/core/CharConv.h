// Floating-point to_chars/from_chars: the standard library's where it has them; else (older libc++,
// as in the web toolchain) printf/strtod forms that give the same text and values.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace platform {

#if defined(_LIBCPP_VERSION)
#define TRUBELIX_FLOAT_CHARCONV_FALLBACK 1
#endif

/// Shortest text that reads back as `v` (as std::to_chars(first, last, v)).
inline std::to_chars_result ToChars(char* first, char* last, double v) {
#ifndef TRUBELIX_FLOAT_CHARCONV_FALLBACK
  return std::to_chars(first, last, v);
#else
  char buf[40];
  int n = 0;
  for (int precision = 1; precision <= 17; ++precision) {
    n = std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  if (n <= 0 || n > last - first) return {last, std::errc::value_too_large};
  for (int i = 0; i < n; ++i) first[i] = buf[i];
  return {first + n, std::errc()};
#endif
}

/// Shortest fixed-point text that reads back as `v` (as std::to_chars(..., chars_format::fixed)).
inline std::to_chars_result ToCharsFixed(char* first, char* last, float v) {
#ifndef TRUBELIX_FLOAT_CHARCONV_FALLBACK
  return std::to_chars(first, last, v, std::chars_format::fixed);
#else
  char buf[64];
  int n = 0;
  for (int precision = 0; precision <= 60; ++precision) {
    n = std::snprintf(buf, sizeof buf, "%.*f", precision, double(v));
    if (n > 0 && n < int(sizeof buf) && std::strtof(buf, nullptr) == v) break;
  }
  if (n <= 0 || n >= int(sizeof buf) || n > last - first) return {last, std::errc::value_too_large};
  for (int i = 0; i < n; ++i) first[i] = buf[i];
  return {first + n, std::errc()};
#endif
}

/// Reads a float from [first, last) (as std::from_chars with the general format).
inline std::from_chars_result FromChars(const char* first, const char* last, float& out) {
#ifndef TRUBELIX_FLOAT_CHARCONV_FALLBACK
  return std::from_chars(first, last, out);
#else
  const std::string text(first, last);
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  out = v;
  return {first + (end - text.c_str()), std::errc()};
#endif
}

/// Shortest fixed-point text that reads back as `v` (as std::to_chars(..., chars_format::fixed)).
inline std::to_chars_result ToCharsFixed(char* first, char* last, double v) {
#ifndef TRUBELIX_FLOAT_CHARCONV_FALLBACK
  return std::to_chars(first, last, v, std::chars_format::fixed);
#else
  char buf[96];
  int n = 0;
  for (int precision = 0; precision <= 60; ++precision) {
    n = std::snprintf(buf, sizeof buf, "%.*f", precision, v);
    if (n > 0 && n < int(sizeof buf) && std::strtod(buf, nullptr) == v) break;
  }
  if (n <= 0 || n >= int(sizeof buf) || n > last - first) return {last, std::errc::value_too_large};
  for (int i = 0; i < n; ++i) first[i] = buf[i];
  return {first + n, std::errc()};
#endif
}

/// Reads a double from [first, last) (as std::from_chars with the general format).
inline std::from_chars_result FromChars(const char* first, const char* last, double& out) {
#ifndef TRUBELIX_FLOAT_CHARCONV_FALLBACK
  return std::from_chars(first, last, out);
#else
  const std::string text(first, last);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  out = v;
  return {first + (end - text.c_str()), std::errc()};
#endif
}

}  // namespace platform
