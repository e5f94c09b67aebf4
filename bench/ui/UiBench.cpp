// Cost of the on-screen controls per frame: the pointer query, the draw list and button handling
// on a canvas the size of the shop screen (ten cells with labels and buttons, plus panels).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"

using namespace platform;

namespace {

// Times three costs on a canvas shaped like the shop screen: a pointer query, a draw list build
// and a whole frame with the pointer held down. Each benchmark builds its own ShopScene before its
// timed loop, so building the world is not measured and no state passes between benchmarks. The
// constructor makes the world current, sets the screen size, then adds the panels, the shop and
// its cells.
struct ShopScene {
  World w;
  ShopScene() {
    w.MakeCurrent();
    w.pointer().screenSize = {1080, 1920};
    GameObject& canvas = w.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    // Returns the new object rather than its UIRect, so the caller can chain a component onto it
    // or use it as the next parent.
    auto node = [&](GameObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size) -> GameObject& {
      GameObject& o = w.CreateObject(std::move(name), &parent);
      o.AddComponent<UIRect>().Place(anchor, pos, size);
      return o;
    };
    for (int p = 0; p < 5; ++p) node(canvas, "Panel", {0.5f, 0.5f}, {0, 0}, {1000, 1800}).AddComponent<Image>();
    GameObject& shop = node(canvas, "Shop", {0.5f, 0.5f}, {0, 0}, {1000, 1800});
    shop.AddComponent<Image>(Sprite::Rounded(40));
    for (int i = 0; i < 10; ++i) {
      // Two columns and five rows: cell 0 lies at (-250, 700), cell 9 at (250, -500).
      GameObject& cell = node(shop, "Cell" + std::to_string(i), {0.5f, 0.5f},
                              {(i % 2) ? 250.0f : -250.0f, 700.0f - float(i / 2) * 300}, {480, 190});
      cell.AddComponent<Image>(Sprite::Rounded(24));
      cell.AddComponent<Button>().onClick = [] {};
      Text& price = node(cell, "Price", {0.5f, 0}, {0, 30}, {400, 60}).AddComponent<Text>("12.5K", 48);
      price.outlineWidth = 4;
      node(cell, "Name", {0.5f, 1}, {0, -30}, {400, 60}).AddComponent<Text>("GUN " + std::to_string(i), 40);
      node(cell, "Lock", {1, 1}, {-20, -20}, {60, 60}).AddComponent<Image>(Sprite::Circle());
    }
  }
};

void BM_RaycastAll(benchmark::State& state) {
  ShopScene s;
  for (auto _ : state) benchmark::DoNotOptimize(RaycastAll(s.w, {300, 300}));
}
BENCHMARK(BM_RaycastAll);

void BM_BuildDrawList(benchmark::State& state) {
  ShopScene s;
  auto& ui = s.w.Get<UISystem>();
  ui.BuildDrawList(1080, 1920);  // loads the fonts and lays the texts out once
  for (auto _ : state) benchmark::DoNotOptimize(ui.BuildDrawList(1080, 1920));
}
BENCHMARK(BM_BuildDrawList);

void BM_FrameWithPointerHeldOverAButton(benchmark::State& state) {
  ShopScene s;
  // Pressed once before the loop and not released, so the timed frames see a held pointer, not
  // repeated clicks.
  s.w.pointer().Down({300, 300});
  for (auto _ : state) s.w.Frame(1.0 / 60);
}
BENCHMARK(BM_FrameWithPointerHeldOverAButton);

}  // namespace
