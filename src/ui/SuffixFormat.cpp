// The suffix number format and its growing suffix list.
#include "ui/SuffixFormat.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace trubelix {
namespace {

struct SuffixList {
  std::mutex mutex;
  std::vector<std::string> names{"", "k", "M", "B", "Q"};
  // Letters per entry of the step appended last; 0 until the single letters are in.
  size_t lastRepeat = 0;

  // Appends steps until `index` exists. Caller holds the mutex.
  void GrowTo(size_t index) {
    while (names.size() <= index) {
      const size_t repeat = lastRepeat + 1;
      for (char c = 'a'; c <= 'z'; ++c) {
        if (repeat == 1 && c == 'k') continue;  // "k" already means thousands
        names.emplace_back(repeat, c);
      }
      lastRepeat = repeat;
    }
  }
};

SuffixList& List() {
  static SuffixList list;
  return list;
}

// `digits` is non-empty, digits only, without leading zeros.
std::string FormatDigits(std::string_view digits) {
  const size_t d = digits.size();
  if (d < 4) return std::string(digits);
  const size_t n = d - 1;
  const size_t lead = n % 3 + 1;
  std::string text(digits.substr(0, lead));
  text += '.';
  text += digits[lead];
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text + SuffixAt(n / 3);
}

}  // namespace

std::string SuffixAt(size_t index) {
  SuffixList& list = List();
  std::lock_guard lock(list.mutex);
  list.GrowTo(index);
  return list.names[index];
}

size_t SuffixListSize() {
  SuffixList& list = List();
  std::lock_guard lock(list.mutex);
  return list.names.size();
}

std::string FormatSuffix(std::string_view decimalDigits) {
  std::string_view digits = decimalDigits;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::string(decimalDigits);
  const size_t firstNonZero = digits.find_first_not_of('0');
  digits = firstNonZero == std::string_view::npos ? std::string_view("0") : digits.substr(firstNonZero);
  if (digits == "0") return "0";
  return (negative ? "-" : "") + FormatDigits(digits);
}

std::string FormatSuffix(int64_t value) {
  // Through the magnitude's digits, so the most negative value needs no special case.
  const bool negative = value < 0;
  const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  const std::string digits = std::to_string(magnitude);
  return (negative ? "-" : "") + FormatDigits(digits);
}

}  // namespace trubelix
