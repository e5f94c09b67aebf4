// Heap allocations per frame of headless play: the bot plays whole levels while a counting
// operator new (this program's own) counts every allocation of each frame. Frames that carry out a
// scene reload (the next level's build) are left out. Counters: median, mean, 99th percentile and
// maximum allocations per frame, and the share of frames that allocate at all. Target: median 0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "alloc/CountingNew.h"
#include "app/bot/Autoplay.h"
#include "e2e/E2eSupport.h"

namespace trubelix {
namespace {

void BM_AllocationsPerFrame(benchmark::State& state) {
  SetUpAllocationTrace();
  const int levels = int(state.range(0));
  std::vector<long> perFrame;
  for (auto _ : state) {
    e2e::HeadlessGame game(7);
    game.StopRecording();
    bot::AutoplayOptions o;
    o.levels = levels;
    bot::Autoplay bot(o);
    platform::World& world = game.world();
    perFrame.clear();
    uint64_t frames = 0;
    const uint64_t cap = uint64_t(levels) * (bot::kDefaultLevelFrameCap + 100);
    while (!bot.finished() && frames < cap) {
      bot.BeforeFrame(world, frames);
      const int loads = world.sceneLoads();
      AllocationCount count;
      world.Frame(1.0 / 60.0);
      const long n = count.Stop();
      ++frames;
      bot.AfterFrame(world, frames);
      if (world.sceneLoads() == loads) perFrame.push_back(n);
    }
  }
  if (perFrame.empty()) return;
  std::vector<long> sorted = perFrame;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  size_t allocating = 0;
  for (long n : sorted) {
    sum += double(n);
    if (n > 0) ++allocating;
  }
  state.counters["frames"] = double(sorted.size());
  state.counters["median"] = double(sorted[sorted.size() / 2]);
  state.counters["mean"] = sum / double(sorted.size());
  state.counters["p99"] = double(sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)]);
  state.counters["max"] = double(sorted.back());
  state.counters["frames_allocating_pct"] = 100.0 * double(allocating) / double(sorted.size());
}
BENCHMARK(BM_AllocationsPerFrame)->Arg(3)->ArgName("levels")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trubelix
