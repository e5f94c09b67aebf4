// Frame loop overhead: the cost per behaviour per frame with 1,000 idle behaviours.
#include <benchmark/benchmark.h>

#include "platform/core/World.h"

namespace {

// Times the world's frame loop in two ways: stepping a fixed crowd of objects whose only work is a
// counter increment, and creating then destroying small two-object trees between frames.
struct Idle : platform::Behaviour {
  int ticks = 0;
  void Update() override { ++ticks; }
};

void BM_FrameLoopIdleBehaviours(benchmark::State& state) {
  const int count = int(state.range(0));
  platform::World world;
  for (int i = 0; i < count; ++i) world.CreateObject("idle").AddComponent<Idle>();
  // One frame runs untimed, so work done only on the objects' first frame stays out of the result.
  world.Frame(1.0 / 60);
  for (auto _ : state) world.Frame(1.0 / 60);
  state.counters["behaviours"] = count;
  // Inverted rate: seconds divided by count times iterations, so 1,000 behaviours in a 5 µs frame
  // give 5e-9.
  state.counters["ns_per_behaviour_frame"] =
      benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLoopIdleBehaviours)->Arg(1000)->Arg(10000);

void BM_InstantiateAndDestroy(benchmark::State& state) {
  platform::World world;
  const platform::Prefab prefab{"thing", [](platform::GameObject& o) {
                                  o.AddComponent<Idle>();
                                  o.world().CreateObject("child", &o).AddComponent<Idle>();
                                }};
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) world.Destroy(world.Instantiate(prefab));
    world.Frame(1.0 / 60);
  }
  // An item is one parent with its child, plus a hundredth of the frame that follows each batch.
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_InstantiateAndDestroy);

}  // namespace
