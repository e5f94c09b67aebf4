// FrameStats: frame times of a run, their percentiles, and the text `--stats` prints at exit and
// F3 shows on screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

/// Percentiles of a set of frame times (milliseconds). Nearest rank: pN is the smallest sample with
/// at least N% of the samples at or below it.
struct FrameTimeSummary {
  uint64_t frames = 0;
  double p50 = 0, p90 = 0, p99 = 0, max = 0;  // ms
  uint64_t overBudget = 0;                    // frames whose time exceeded the budget
  double budget = 0;                          // ms
};

/// Summarises `samples` (milliseconds) against a budget; the order of the samples does not matter.
FrameTimeSummary SummariseFrameTimes(std::vector<float> samples, double budgetMs);

/// Collects, per frame, the frame time (from the start of the frame's work — events, logic,
/// physics, presenting the previous picture, rendering — to its end, so the pacing sleep is left
/// out) and the interval from the previous frame's start (what the display sees). A frame is over budget when
/// its frame time exceeds one refresh period: it cannot have been shown at the display's rate.
class FrameStats {
 public:
  explicit FrameStats(double refreshHz = 60.0);

  /// Adds one frame: its frame time and its interval from the previous frame's start (seconds;
  /// a negative interval marks the first frame, which has none).
  void Add(double frameSeconds, double intervalSeconds);

  double budgetMs() const { return budgetMs_; }
  uint64_t frames() const { return uint64_t(frameMs_.size()); }
  /// Wall-clock seconds covered by the intervals.
  double seconds() const { return intervalSum_; }

  FrameTimeSummary FrameTimes() const { return SummariseFrameTimes(frameMs_, budgetMs_); }
  FrameTimeSummary Intervals() const { return SummariseFrameTimes(intervalMs_, budgetMs_); }
  /// The last kRecent frames (fewer at the start), for the on-screen display.
  FrameTimeSummary Recent() const;

  /// The report printed at exit, two lines:
  ///   frame time: 1234 frames, p50 8.1 ms, p90 9.0 ms, p99 12.4 ms, max 30.2 ms, over budget (16.7 ms) 2 (0.2%)
  ///   frame interval: 20.6 s, 59.9 fps, p50 16.7 ms, p90 16.8 ms, p99 17.1 ms, max 33.4 ms
  std::string Report() const;
  /// The on-screen text (over the last kRecent frames), a few short lines.
  std::string OverlayText() const;

  static constexpr size_t kRecent = 120;

 private:
  double budgetMs_;
  std::vector<float> frameMs_, intervalMs_;
  double intervalSum_ = 0;
  std::array<float, kRecent> recent_{};
  size_t recentNext_ = 0, recentCount_ = 0;
};

}  // namespace platform
