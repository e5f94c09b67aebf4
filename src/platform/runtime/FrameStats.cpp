// Frame-time percentiles and the text of the stats report.
#include "platform/runtime/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

// The sample at nearest rank ceil(p * n) (1-based) of the sorted samples, picked without a full sort.
double Percentile(std::vector<float>& s, double p) {
  const size_t n = s.size();
  size_t rank = size_t(std::ceil(p * double(n) - 1e-9));
  rank = std::clamp<size_t>(rank, 1, n);
  auto nth = s.begin() + long(rank - 1);
  std::nth_element(s.begin(), nth, s.end());
  return *nth;
}

std::string Format(const char* fmt, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

}  // namespace

FrameTimeSummary SummariseFrameTimes(std::vector<float> samples, double budgetMs) {
  FrameTimeSummary s;
  s.budget = budgetMs;
  s.frames = samples.size();
  if (samples.empty()) return s;
  for (float v : samples)
    if (double(v) > budgetMs) ++s.overBudget;
  s.max = *std::max_element(samples.begin(), samples.end());
  // Highest rank first: each nth_element leaves the lower part for the next.
  s.p99 = Percentile(samples, 0.99);
  s.p90 = Percentile(samples, 0.90);
  s.p50 = Percentile(samples, 0.50);
  return s;
}

FrameStats::FrameStats(double refreshHz) : budgetMs_(1000.0 / (refreshHz > 0 ? refreshHz : 60.0)) {
  // An hour at 60 Hz before the lists grow: no allocation in the frames of an ordinary run.
  frameMs_.reserve(1 << 16);
  intervalMs_.reserve(1 << 16);
}

void FrameStats::Add(double frameSeconds, double intervalSeconds) {
  const float ms = float(frameSeconds * 1000.0);
  frameMs_.push_back(ms);
  if (intervalSeconds >= 0) {
    intervalMs_.push_back(float(intervalSeconds * 1000.0));
    intervalSum_ += intervalSeconds;
  }
  recent_[recentNext_] = ms;
  recentNext_ = (recentNext_ + 1) % kRecent;
  recentCount_ = std::min(recentCount_ + 1, kRecent);
}

FrameTimeSummary FrameStats::Recent() const {
  return SummariseFrameTimes(std::vector<float>(recent_.begin(), recent_.begin() + long(recentCount_)), budgetMs_);
}

std::string FrameStats::Report() const {
  const FrameTimeSummary f = FrameTimes();
  const FrameTimeSummary i = Intervals();
  const double share = f.frames ? 100.0 * double(f.overBudget) / double(f.frames) : 0.0;
  const double fps = intervalSum_ > 0 ? double(i.frames) / intervalSum_ : 0.0;
  return Format(
             "frame time: %llu frames, p50 %.1f ms, p90 %.1f ms, p99 %.1f ms, max %.1f ms, over budget (%.1f ms) %llu "
             "(%.1f%%)\n",
             static_cast<unsigned long long>(f.frames), f.p50, f.p90, f.p99, f.max, f.budget,
             static_cast<unsigned long long>(f.overBudget), share) +
         Format("frame interval: %.1f s, %.1f fps, p50 %.1f ms, p90 %.1f ms, p99 %.1f ms, max %.1f ms\n", intervalSum_,
                fps, i.p50, i.p90, i.p99, i.max);
}

std::string FrameStats::OverlayText() const {
  const FrameTimeSummary r = Recent();
  return Format("frame ms (last %llu)\np50 %.1f  p90 %.1f\np99 %.1f  max %.1f\nover %.1f: %llu",
                static_cast<unsigned long long>(r.frames), r.p50, r.p90, r.p99, r.max, r.budget,
                static_cast<unsigned long long>(r.overBudget));
}

}  // namespace platform
