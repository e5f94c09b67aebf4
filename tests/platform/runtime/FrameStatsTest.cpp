// Frame-time percentiles (nearest rank), frames over budget, and the text of the stats report.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <regex>
#include <vector>

#include "platform/runtime/FrameStats.h"

namespace platform {
namespace {

// Pins the frame-time arithmetic in two ways. Lists of durations in milliseconds go straight to
// SummariseFrameTimes with a budget of one sixtieth of a second, and a FrameStats object is fed
// through Add, which takes seconds. The second path is then read back as full-run totals, as
// report text and as the summary of the latest frames.
struct PercentileCase {
  const char* name;
  std::vector<float> samples;
  double p50, p90, p99, max;
  uint64_t over;  // budget 16.7 ms
};

std::vector<float> Range(int from, int to) {
  std::vector<float> v(size_t(to - from + 1));
  std::iota(v.begin(), v.end(), float(from));
  return v;
}

TEST(FrameStatsTest, PercentilesByNearestRank) {
  std::vector<float> shuffled = Range(1, 100);
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
  std::vector<float> spikes(1000, 10.0f);
  // The other 985 samples stay at 10 ms, so rank 990 of 1000 falls among the slow ones while rank
  // 900 does not.
  for (int i = 0; i < 15; ++i) spikes[size_t(i * 60)] = 40.0f;  // 1.5% slow frames decide p99
  const std::vector<PercentileCase> cases = {
      {"one to a hundred", Range(1, 100), 50, 90, 99, 100, 84},
      {"order does not matter", shuffled, 50, 90, 99, 100, 84},
      {"one frame", {5}, 5, 5, 5, 5, 0},
      {"none", {}, 0, 0, 0, 0, 0},
      {"a few spikes", spikes, 10, 10, 40, 40, 15},
      {"just within the budget", {16.6f, 16.6f}, 16.6, 16.6, 16.6, 16.6, 0},
  };
  for (const PercentileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameTimeSummary s = SummariseFrameTimes(c.samples, 1000.0 / 60.0);
    EXPECT_EQ(s.frames, c.samples.size());
    // Samples are float and the expected values double: 16.6f is off from 16.6 by less than 1e-6,
    // so exact equality would fail.
    EXPECT_NEAR(s.p50, c.p50, 1e-4);
    EXPECT_NEAR(s.p90, c.p90, 1e-4);
    EXPECT_NEAR(s.p99, c.p99, 1e-4);
    EXPECT_NEAR(s.max, c.max, 1e-4);
    EXPECT_EQ(s.overBudget, c.over);
  }
}

TEST(FrameStatsTest, ReportStatesFrameTimesIntervalsAndTheBudget) {
  FrameStats stats(60);
  EXPECT_NEAR(stats.budgetMs(), 16.667, 1e-3);
  stats.Add(0.030, -1);  // the first frame has no interval
  // With 99 samples of 8 ms and one of 30, rank 99 of 100 is still 8, so the slow frame shows only
  // in max and in the over-budget count.
  for (int i = 0; i < 99; ++i) stats.Add(0.008, 1.0 / 60);
  EXPECT_EQ(stats.frames(), 100u);
  EXPECT_NEAR(stats.seconds(), 99.0 / 60, 1e-9);
  const std::string report = stats.Report();
  EXPECT_EQ(report,
            "frame time: 100 frames, p50 8.0 ms, p90 8.0 ms, p99 8.0 ms, max 30.0 ms, over budget (16.7 ms) 1 (1.0%)\n"
            "frame interval: 1.6 s, 60.0 fps, p50 16.7 ms, p90 16.7 ms, p99 16.7 ms, max 16.7 ms\n");
  // The on-screen text covers the recent frames only.
  for (size_t i = 0; i < FrameStats::kRecent; ++i) stats.Add(0.020, 1.0 / 60);
  // kRecent further frames push out all 100 earlier ones; a leftover 8 ms frame would make
  // overBudget fall short of kRecent.
  const FrameTimeSummary recent = stats.Recent();
  EXPECT_EQ(recent.frames, FrameStats::kRecent);
  EXPECT_NEAR(recent.p50, 20.0, 1e-4);
  EXPECT_EQ(recent.overBudget, FrameStats::kRecent);
  EXPECT_TRUE(std::regex_search(stats.OverlayText(), std::regex("p99 20\\.0")));
}

}  // namespace
}  // namespace platform
