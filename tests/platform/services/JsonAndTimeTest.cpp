// Tests of the services' JSON text and of local fire-time text.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/services/JsonLines.h"
#include "platform/services/LocalTime.h"

namespace platform {
namespace {

// Compares the text helpers with exact expected strings: JSON quoting and number formatting, then
// local time as text. The JSON part needs no setup. The local time part depends on the
// process-wide TZ variable, so its fixture saves the variable, lets a test set a zone through
// Zone, and puts the old value back afterwards.
TEST(JsonQuote, EscapesWhatJsonRequiresAndRepairsBadUtf8) {
  struct Row {
    std::string in;
    std::string out;
  };
  // In the malformed rows each offending byte gets its own replacement character, so a three-byte
  // surrogate turns into three. The row with an embedded NUL passes its length, since the text
  // would otherwise end at the NUL.
  const Row rows[] = {
      {"plain", R"("plain")"},
      {"", R"("")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"line\nfeed\r\ttab", R"("line\nfeed\r\ttab")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
      {"\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87", "\"\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87\""},  // Cyrillic passes through
      {"\xf0\x9f\x94\xab", "\"\xf0\x9f\x94\xab\""},                                  // 4-byte sequence
      {"bad \xff byte", R"("bad \ufffd byte")"},
      {"\xc0\xaf", R"("\ufffd\ufffd")"},                      // overlong '/'
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},            // UTF-16 surrogate
      {"cut \xe2\x82", R"("cut \ufffd\ufffd")"},              // truncated at the end
      {"\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // past U+10FFFF
  };
  for (const Row& r : rows) EXPECT_EQ(json::Quote(r.in), r.out) << r.out;
}

TEST(JsonNumber, RoundTripsAndWritesNullForNonFinite) {
  EXPECT_EQ(json::Number(0.1), "0.1");
  EXPECT_EQ(json::Number(-2.5), "-2.5");
  EXPECT_EQ(json::Number(3), "3");
  EXPECT_EQ(json::Number(1e300), "1e+300");
  // Exact equality is intended: the digits written must be enough to read back the very same
  // double.
  EXPECT_EQ(std::stod(json::Number(1.0 / 3.0)), 1.0 / 3.0);
  // JSON has no literal for NaN or infinity, so null keeps the line parseable.
  EXPECT_EQ(json::Number(std::nan("")), "null");
  EXPECT_EQ(json::Number(std::numeric_limits<double>::infinity()), "null");
}

// Runs the body under a fixed POSIX time zone (no zone database needed), then restores TZ.
class LocalTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because the pointer from getenv may become invalid once setenv changes
    // the variable.
    if (const char* tz = getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    // An empty optional means TZ was not set at all, which is not the same as set to an empty
    // string, so it is removed again.
    saved_ ? setenv("TZ", saved_->c_str(), 1) : unsetenv("TZ");
    tzset();
  }
  static void Zone(const char* tz) {
    setenv("TZ", tz, 1);
    // Makes the C library take up the new TZ value; changing the variable alone need not affect
    // later conversions.
    tzset();
  }
  std::optional<std::string> saved_;
};

TEST_F(LocalTimeTest, FormatsInTheLocalZone) {
  const auto epoch = std::chrono::system_clock::time_point{};
  // The 999 ms must be cut off, not rounded up: the text ends in :20, not :21.
  const auto later = epoch + std::chrono::seconds(1'700'000'000) + std::chrono::milliseconds(999);
  Zone("UTC0");
  EXPECT_EQ(LocalTimeText(epoch), "1970-01-01 00:00:00");
  EXPECT_EQ(LocalTimeText(later), "2023-11-14 22:13:20");
  // POSIX zone strings count hours west of UTC as positive, so EST5 is five hours behind and
  // midnight falls on the evening before.
  Zone("EST5");
  EXPECT_EQ(LocalTimeText(epoch), "1969-12-31 19:00:00");
}

TEST_F(LocalTimeTest, AfterHoursIsNowPlusTheOffset) {
  Zone("UTC0");
  for (double hours : {0.0, 2.0, 24.5, -1.0}) {
    const auto offset = std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double, std::ratio<3600>>(hours));
    // The clock moves on during the test, so the result is bracketed by a reading before and one
    // after, not compared with a single value.
    const std::string before = LocalTimeText(std::chrono::system_clock::now() + offset);
    const std::string got = LocalTimeAfterHours(hours);
    const std::string after = LocalTimeText(std::chrono::system_clock::now() + offset);
    // The text sorts as the time does, so the result must lie between the two readings.
    EXPECT_LE(before, got) << hours;
    EXPECT_LE(got, after) << hours;
    EXPECT_TRUE(IsLocalTimeText(got)) << got;
  }
}

TEST(IsLocalTimeText, AcceptsOnlyTheExactForm) {
  for (const char* good : {"2024-01-31 23:59:59", "1999-12-01 00:00:00"}) EXPECT_TRUE(IsLocalTimeText(good)) << good;
  // One row has the right length of 19 but a leading space and a one-digit second, so checking the
  // length alone would not be enough.
  for (const char* bad :
       {"", "2024-01-31", "2024-01-31T23:59:59", "2024-1-31 23:59:59", "2024-13-01 00:00:00", "2024-00-10 00:00:00",
        "2024-01-31 24:00:00", "2024-01-31 23:60:00", " 2024-01-31 23:59:5", "2024-01-31 23:59:59 "})
    EXPECT_FALSE(IsLocalTimeText(bad)) << bad;
}

}  // namespace
}  // namespace platform
