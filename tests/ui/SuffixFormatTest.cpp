// The suffix number format: the table of values, decimal-string input and the growing suffix list.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ui/SuffixFormat.h"

namespace trubelix {
namespace {

struct SuffixCase {
  int64_t value;
  const char* text;
};

class SuffixTable : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(SuffixTable, FormatsValue) {
  const SuffixCase& c = GetParam();
  EXPECT_EQ(FormatSuffix(c.value), c.text);
  // The decimal-string form agrees with the integer form.
  EXPECT_EQ(FormatSuffix(std::to_string(c.value)), c.text);
}

INSTANTIATE_TEST_SUITE_P(Values, SuffixTable,
                         ::testing::Values(SuffixCase{0, "0"}, SuffixCase{999, "999"}, SuffixCase{1000, "1k"},
                                           SuffixCase{1099, "1k"}, SuffixCase{1100, "1.1k"}, SuffixCase{1999, "1.9k"},
                                           SuffixCase{3000, "3k"}, SuffixCase{25000, "25k"}, SuffixCase{100000, "100k"},
                                           SuffixCase{999999, "999.9k"}, SuffixCase{1000000, "1M"},
                                           SuffixCase{1500000, "1.5M"}, SuffixCase{2400000, "2.4M"},
                                           SuffixCase{1000000000, "1B"}, SuffixCase{2147483647, "2.1B"},
                                           SuffixCase{1000000000000, "1Q"}, SuffixCase{1000000000000000, "1a"},
                                           SuffixCase{INT64_MAX, "9.2b"}),
                         [](const auto& info) { return "V" + std::to_string(info.param.value); });

// Values beyond 64 bits, through the decimal form: each row is 1 followed by `zeros` zeros.
struct PowerCase {
  size_t zeros;
  const char* text;
};

class SuffixPowers : public ::testing::TestWithParam<PowerCase> {};

TEST_P(SuffixPowers, PowerOfTen) {
  const PowerCase& c = GetParam();
  EXPECT_EQ(FormatSuffix("1" + std::string(c.zeros, '0')), c.text);
}

INSTANTIATE_TEST_SUITE_P(GrownList, SuffixPowers,
                         ::testing::Values(PowerCase{12, "1Q"}, PowerCase{13, "10Q"}, PowerCase{14, "100Q"},
                                           PowerCase{15, "1a"}, PowerCase{42, "1j"},
                                           // single letters skip "k": j is followed by l
                                           PowerCase{45, "1l"}, PowerCase{87, "1z"},
                                           // then doubled letters, "kk" included, then tripled
                                           PowerCase{90, "1aa"}, PowerCase{93, "1bb"}, PowerCase{120, "1kk"},
                                           PowerCase{165, "1zz"}, PowerCase{168, "1aaa"}),
                         [](const auto& info) { return "TenTo" + std::to_string(info.param.zeros); });

TEST(SuffixFormat, DecimalStringKeepsTruncationAndIgnoresLeadingZeros) {
  EXPECT_EQ(FormatSuffix("1999999999999999"), "1.9a");
  EXPECT_EQ(FormatSuffix("000001999"), "1.9k");
  EXPECT_EQ(FormatSuffix("0000"), "0");
  // Zeros of the leading group stay; a tenths digit of 0 goes with its point.
  EXPECT_EQ(FormatSuffix("1001000"), "1M");
  EXPECT_EQ(FormatSuffix("10010"), "10k");
  EXPECT_EQ(FormatSuffix("100900"), "100.9k");
}

TEST(SuffixFormat, TextThatIsNoNumberIsReturnedUnchanged) {
  EXPECT_EQ(FormatSuffix(""), "");
  EXPECT_EQ(FormatSuffix("12a4"), "12a4");
  EXPECT_EQ(FormatSuffix("-"), "-");
}

TEST(SuffixFormat, NegativeValuesFormatTheirMagnitude) {
  EXPECT_EQ(FormatSuffix(int64_t{-1999}), "-1.9k");
  EXPECT_EQ(FormatSuffix(int64_t{-5}), "-5");
  EXPECT_EQ(FormatSuffix(INT64_MIN), "-9.2b");
  EXPECT_EQ(FormatSuffix("-2147483648"), "-2.1B");
}

TEST(SuffixFormat, ListGrowsInWholeStepsAndKeepsItsEntries) {
  // The first five need no growth; asking beyond grows by whole steps of letters.
  EXPECT_EQ(SuffixAt(0), "");
  EXPECT_EQ(SuffixAt(4), "Q");
  EXPECT_EQ(SuffixAt(5), "a");
  EXPECT_GE(SuffixListSize(), 30u);
  EXPECT_EQ(SuffixAt(29), "z");
  EXPECT_EQ(SuffixAt(56), "aaa");
  const size_t grown = SuffixListSize();
  EXPECT_EQ((grown - 30) % 26, 0u);
  // Earlier entries are unchanged by growth, and asking again does not grow the list.
  EXPECT_EQ(SuffixAt(5), "a");
  EXPECT_EQ(SuffixAt(30), "aa");
  EXPECT_EQ(SuffixListSize(), grown);
}

}  // namespace
}  // namespace trubelix
