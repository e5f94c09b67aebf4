// UISystem: the world's module for on-screen controls — canvas registry, layout, pointer query,
// button presses and the overlay pass that draws every canvas.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Color.h"
#include "platform/ui/EventSystem.h"

namespace platform {

class Button;
class Canvas;
class Font;
class Graphic;
struct SpriteTexture;

/// An axis-aligned rectangle in screen pixels (origin top-left, y down).
struct ScreenRect {
  Vec2 min{0, 0};
  Vec2 max{0, 0};
  Vec2 center() const { return (min + max) * 0.5f; }
  Vec2 size() const { return max - min; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
};

/// One quad of the overlay, in drawing order (later on top), in the pixels of the target.
struct UIDrawItem {
  enum class Kind { Shape, Glyph };
  Kind kind = Kind::Shape;
  const Graphic* source = nullptr;
  Vec2 corners[4]{};    // top-left, top-right, bottom-right, bottom-left of the element's frame
  Vec2 uv[4]{};         // texture or atlas coordinates of the corners
  Vec2 local[4]{};      // shapes: corner positions from the rect centre in target pixels, y up
  Vec2 halfSize{0, 0};  // shapes: half the rect size in target pixels
  Color color{1, 1, 1, 1};
  float radius = 0;  // shapes: corner radius in target pixels
  float border = 0;  // shapes: border width in target pixels
  float shade = 0;
  Color borderColor{0, 0, 0, 0};                 // shapes: border; glyphs: outline colour
  float outline = 0;                             // glyphs: outline threshold in distance-field units (<= 0)
  const Font* font = nullptr;                    // glyphs
  std::shared_ptr<const SpriteTexture> texture;  // textured shapes
};

/// Created by World::Get<UISystem>() (every canvas, graphic and button does so when added).
class UISystem : public Module {
 public:
  /// Overlay pass id of the canvases (passes draw in id order).
  static constexpr int kOverlayPassId = 100;

  explicit UISystem(World& world);
  ~UISystem() override;

  /// Handles presses and releases: runs at OnAnimate, before the animators advance.
  void OnAnimate(float dt) override;

  std::vector<UIRaycastResult> RaycastAll(Vec2 screenPos);
  void SetPointerOverControlOverride(std::optional<bool> over) { override_ = over; }
  std::optional<bool> pointerOverControlOverride() const { return override_; }

  /// Screen rectangle (bounding box) of a UI object under an active canvas, as laid out now for
  /// the pointer's screen size; nullopt when it is not shown. Harnesses tap controls at its centre.
  std::optional<ScreenRect> ScreenRectOf(const GameObject& object);
  /// The button the pointer pressed and still holds, if any.
  Button* pressedButton() const { return pressed_.get(); }
  /// True while the pressed button has the pointer over it (it shows its pressed look).
  bool pressedLookShown() const { return pressedOver_; }

  /// Every quad of every visible canvas for a target of width × height pixels, in drawing order.
  std::vector<UIDrawItem> BuildDrawList(int width, int height);
  /// The same into `out` (cleared first; its capacity is kept).
  void BuildDrawList(int width, int height, std::vector<UIDrawItem>& out);
  /// Draws every canvas with the current GL context (the overlay pass). Never called headless.
  void Draw(int width, int height);

  void RegisterCanvas(Canvas& canvas);

 private:
  struct Gpu;
  /// Enabled, active, outermost canvases in drawing order.
  std::vector<Canvas*> RootCanvases();
  void RootCanvases(std::vector<Canvas*>& out);
  /// The pointer's screen size (the target size when the runtime left it unset).
  Vec2 ScreenSize() const;
  std::vector<UIRaycastResult> Hits(Vec2 screenPos);
  /// The enabled button owning the front-most element under the point, or nullptr.
  Button* ButtonAt(Vec2 screenPos);

  World& world_;
  std::vector<Handle<Canvas>> canvases_;
  std::vector<Canvas*> drawRoots_;  // Draw's lists, kept between frames
  std::vector<UIDrawItem> drawItems_;
  Handle<Button> pressed_;
  bool pressedOver_ = false;
  std::optional<bool> override_;
  std::unique_ptr<Gpu> gpu_;
  std::shared_ptr<char> alive_;  // the overlay pass holds a weak copy: no call after destruction
};

}  // namespace platform
