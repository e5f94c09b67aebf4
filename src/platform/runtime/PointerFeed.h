// PointerFeed: turns mouse and touch events (as the desktop runtime receives them from SDL) into the
// world's pointer events. Kept free of SDL so tests can script it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/Math.h"
#include "platform/input/Pointer.h"

namespace platform {

/// Rules:
/// - Positions reach PointerInput in drawable pixels, origin top-left (window coordinates times
///   the high-DPI scale; the same pixels the renderer and the overlay passes use).
/// - Only the left mouse button presses. Mouse events that SDL synthesises from touches are ignored
///   (the touch itself is fed).
/// - Touch: the first finger down is the pointer until it lifts; other fingers are ignored.
/// - Focus loss releases a held pointer, so no press stays stuck.
class PointerFeed {
 public:
  explicit PointerFeed(PointerInput& input) : input_(input) {}

  /// Drawable size and window size; their ratio converts mouse coordinates.
  void SetSizes(Vec2 drawablePixels, Vec2 windowSize);

  void MouseButton(bool down, int button, Vec2 windowPos, bool synthesizedFromTouch = false);
  void MouseMotion(Vec2 windowPos, bool synthesizedFromTouch = false);
  /// `normalized` is 0..1 across the window (SDL's touch coordinates).
  void FingerDown(int64_t fingerId, Vec2 normalized);
  void FingerUp(int64_t fingerId, Vec2 normalized);
  void FingerMotion(int64_t fingerId, Vec2 normalized);
  void FocusLost();

  bool held() const { return mouseHeld_ || finger_.has_value(); }

 private:
  Vec2 FromWindow(Vec2 p) const { return p * scale_; }
  Vec2 FromNormalized(Vec2 n) const { return n * drawable_; }
  PointerInput& input_;
  Vec2 drawable_{540, 960};
  Vec2 scale_{1, 1};
  bool mouseHeld_ = false;
  std::optional<int64_t> finger_;
  Vec2 last_{0, 0};
};

}  // namespace platform
