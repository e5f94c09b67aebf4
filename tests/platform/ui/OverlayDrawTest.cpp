// The overlay pass on a real GL context (SDL's offscreen driver on Mesa): shapes, blending and
// text reach the pixels where the layout puts them. Skipped where no GL context can be made.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>

#include "UITestScene.h"
#include "platform/render/Overlay.h"

using namespace platform;
using uitest::UIScene;

namespace {

constexpr int kW = 108;  // a tenth of the reference screen
constexpr int kH = 192;

class OverlayDraw : public UIScene {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window_ = SDL_CreateWindow("overlay", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    if (!context_) GTEST_SKIP() << "no GL context: " << SDL_GetError();
    SDL_GL_MakeCurrent(window_, context_);
  }
  void TearDown() override {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  /// Clears to blue, runs the overlay passes and reads the frame back (row 0 at the top).
  void Render() {
    glViewport(0, 0, kW, kH);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawOverlayPasses(w, kW, kH);
    glFinish();
    pixels_.assign(size_t(kW) * kH * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  }
  /// RGB at (x, y) in screen pixels of the target (origin top-left).
  std::array<int, 3> At(int x, int y) const {
    const size_t i = (size_t(kH - 1 - y) * kW + size_t(x)) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::vector<uint8_t> pixels_;
};

bool Near(std::array<int, 3> got, std::array<int, 3> want, int tolerance = 3) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > tolerance) return false;
  return true;
}

TEST_F(OverlayDraw, ShapesLandWhereTheLayoutPutsThem) {
  Element("Square", {-200, 500}, {400, 400}).GetComponent<Image>()->color = Color(1, 0, 0, 1);
  GameObject& disc = Element("Disc", {200, 500}, {400, 400});
  disc.GetComponent<Image>()->SetSprite(Sprite::Circle());
  disc.GetComponent<Image>()->color = Color(0, 1, 0, 1);
  Element("Glass", {0, -400}, {600, 200}).GetComponent<Image>()->color = Color(1, 0, 0, 0.5f);
  Render();
  // Square: screen 140..540 × 260..660 reference → 14..54 × 26..66 pixels.
  EXPECT_TRUE(Near(At(34, 46), {255, 0, 0}));
  EXPECT_TRUE(Near(At(10, 46), {0, 0, 255}));
  // Disc: centre (74, 46), radius 20; its bounding box corner stays background.
  EXPECT_TRUE(Near(At(74, 46), {0, 255, 0}));
  EXPECT_TRUE(Near(At(56, 28), {0, 0, 255}));
  // Half-transparent red over blue.
  EXPECT_TRUE(Near(At(54, 136), {128, 0, 128}, 4));
}

TEST_F(OverlayDraw, HierarchyOrderPutsLaterSiblingsOnTop) {
  Element("Under", {0, 0}, {400, 400}).GetComponent<Image>()->color = Color(1, 0, 0, 1);
  Element("Over", {0, 0}, {200, 200}).GetComponent<Image>()->color = Color(0, 1, 0, 1);
  Render();
  EXPECT_TRUE(Near(At(54, 96), {0, 255, 0}));
  EXPECT_TRUE(Near(At(54 + 15, 96), {255, 0, 0}));
}

TEST_F(OverlayDraw, TextInksItsRectangle) {
  if (!Font::Default()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
  GameObject& label = w.CreateObject("Label", canvas);
  label.AddComponent<UIRect>().Place({0.5f, 0.5f}, {0, 0}, {1000, 400});
  Text& t = label.AddComponent<Text>("WWW", 300, Color(1, 1, 1, 1));
  t.outlineWidth = 20;
  t.outlineColor = Color(0, 0, 0, 1);
  Render();
  int white = 0, black = 0;
  for (int y = 76; y < 116; ++y)
    for (int x = 4; x < 104; ++x) {
      if (Near(At(x, y), {255, 255, 255}, 10)) ++white;
      if (Near(At(x, y), {0, 0, 0}, 10)) ++black;
    }
  EXPECT_GT(white, 200);  // the glyphs
  EXPECT_GT(black, 50);   // their outline
  EXPECT_TRUE(Near(At(2, 10), {0, 0, 255}));
}

}  // namespace
