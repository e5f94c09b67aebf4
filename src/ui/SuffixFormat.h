// The suffix number format of coin totals and prices: 1999 -> "1.9k", 1500000 -> "1.5M".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace trubelix {

/// Formats a non-negative value: below 1000 the digits as they are; otherwise the leading group of
/// one to three digits, one tenths digit cut (never rounded) and dropped when it is 0, and the
/// suffix of the value's thousands power ("k", "M", "B", "Q", "a" …). A negative value gets a
/// leading "-" before the format of its magnitude (the game never passes one).
std::string FormatSuffix(int64_t value);

/// Same for a value written in decimal digits, so values beyond 64 bits can be formatted too
/// (leading zeros are ignored). Text that is not a run of digits, with an optional leading "-",
/// is returned unchanged.
std::string FormatSuffix(std::string_view decimalDigits);

/// The suffix of thousands power `index` (0 = "", 1 = "k" …). The list is built on first use,
/// grows in steps as larger indices are asked for and is kept for the life of the process:
/// "", "k", "M", "B", "Q", then "a" … "z" without "k", then "aa", "bb" … "zz", then "aaa" … "zzz" …
std::string SuffixAt(size_t index);

/// How many suffixes the list holds now (it only grows).
size_t SuffixListSize();

}  // namespace trubelix
