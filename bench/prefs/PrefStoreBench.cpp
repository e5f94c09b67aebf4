// Preference store costs: committed SetInt on the SQLite file, the durable point at a frame's end
// (a level end's sets, or one set per frame), cached GetInt, opening a store.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/prefs/PrefStore.h"

namespace {
namespace fs = std::filesystem;

// A store file in a fresh temporary folder, removed afterwards.
struct ScratchStore {
  ScratchStore() {
    std::string tmpl = (fs::temp_directory_path() / "trubelix-bench-prefs-XXXXXX").string();
    if (mkdtemp(tmpl.data())) dir = tmpl;
    file = dir / "prefs.db";
  }
  ~ScratchStore() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  fs::path dir, file;
};

std::vector<std::string> Keys(int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back("upgrade_level_" + std::to_string(i));
  return keys;
}

// Every SetInt changes a value, so every one is a committed write-ahead-log transaction.
void BM_SetIntCommitted(benchmark::State& state) {
  ScratchStore scratch;
  auto store = platform::OpenSqlitePrefStore(scratch.file);
  if (!store->IsPersistent()) return state.SkipWithError("store file unusable");
  const auto keys = Keys(int(state.range(0)));
  int32_t v = 0;
  for (auto _ : state) {
    store->SetInt(keys[size_t(v) % keys.size()], v);
    ++v;
  }
  if (!store->IsPersistent()) state.SkipWithError("a write failed");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntCommitted)->Arg(1)->Arg(64)->Arg(4096)->UseRealTime();

// The game's worst case for durability: every frame changes one value, so every set is followed
// by the frame's durable point (a WAL checkpoint with its syncs).
void BM_SetIntDurableEveryFrame(benchmark::State& state) {
  ScratchStore scratch;
  auto store = platform::OpenSqlitePrefStore(scratch.file);
  if (!store->IsPersistent()) return state.SkipWithError("store file unusable");
  const auto keys = Keys(64);
  int32_t v = 0;
  for (auto _ : state) {
    store->SetInt(keys[size_t(v) % keys.size()], v);
    store->EndFrame();
    ++v;
  }
  if (!store->IsPersistent()) state.SkipWithError("a write failed");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntDurableEveryFrame)->UseRealTime();

// A level's end as the game writes it: the level and the paid coins, then the frame's durable point.
void BM_LevelEndDurablePoint(benchmark::State& state) {
  ScratchStore scratch;
  auto store = platform::OpenSqlitePrefStore(scratch.file);
  if (!store->IsPersistent()) return state.SkipWithError("store file unusable");
  for (const auto& k : Keys(30)) store->SetInt(k, 1);  // about the game's 30 keys
  store->Save();
  int32_t level = 0;
  for (auto _ : state) {
    ++level;
    store->SetInt("level", level);
    store->SetInt("coin", level * 1000);
    store->EndFrame();
  }
  if (!store->IsPersistent()) state.SkipWithError("a write failed");
}
BENCHMARK(BM_LevelEndDurablePoint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetInt(benchmark::State& state) {
  ScratchStore scratch;
  auto store = platform::OpenSqlitePrefStore(scratch.file);
  const auto keys = Keys(64);
  for (size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], int32_t(i));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(store->GetInt(keys[i++ % keys.size()], -1));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetInt);

// Launch cost: open, check and load a store of range(0) keys.
void BM_Open(benchmark::State& state) {
  ScratchStore scratch;
  {
    auto store = platform::OpenSqlitePrefStore(scratch.file);
    for (const auto& k : Keys(int(state.range(0)))) store->SetInt(k, 1);
  }
  for (auto _ : state) benchmark::DoNotOptimize(platform::OpenSqlitePrefStore(scratch.file));
}
BENCHMARK(BM_Open)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
