// Mouse and touch into pointer events.
#include "platform/runtime/PointerFeed.h"

namespace platform {

void PointerFeed::SetSizes(Vec2 drawablePixels, Vec2 windowSize) {
  drawable_ = drawablePixels;
  // A 1080-pixel drawable over a 540-unit window gives scale 2, so mouse x 100 becomes 200. A zero
  // window size falls back to 1 instead of dividing by zero.
  scale_ = Vec2(windowSize.x > 0 ? drawablePixels.x / windowSize.x : 1.0f,
                windowSize.y > 0 ? drawablePixels.y / windowSize.y : 1.0f);
  input_.screenSize = drawablePixels;
}

void PointerFeed::MouseButton(bool down, int button, Vec2 windowPos, bool synthesizedFromTouch) {
  if (synthesizedFromTouch || button != 1) return;
  const Vec2 p = FromWindow(windowPos);
  last_ = p;
  // Only a press that was passed on gets a release, so Down and Up stay paired.
  if (down && !mouseHeld_ && !finger_) {
    mouseHeld_ = true;
    input_.Down(p);
  } else if (!down && mouseHeld_) {
    mouseHeld_ = false;
    input_.Up(p);
  }
}

void PointerFeed::MouseMotion(Vec2 windowPos, bool synthesizedFromTouch) {
  // Moves pass without a button held, but not while a finger is the pointer.
  if (synthesizedFromTouch || finger_) return;
  last_ = FromWindow(windowPos);
  input_.Move(last_);
}

void PointerFeed::FingerDown(int64_t id, Vec2 n) {
  // Mouse and finger exclude each other: whichever presses first owns the pointer.
  if (finger_ || mouseHeld_) return;
  finger_ = id;
  last_ = FromNormalized(n);
  input_.Down(last_);
}

void PointerFeed::FingerUp(int64_t id, Vec2 n) {
  if (!finger_ || *finger_ != id) return;
  finger_.reset();
  last_ = FromNormalized(n);
  input_.Up(last_);
}

void PointerFeed::FingerMotion(int64_t id, Vec2 n) {
  if (!finger_ || *finger_ != id) return;
  last_ = FromNormalized(n);
  input_.Move(last_);
}

void PointerFeed::FocusLost() {
  // Focus loss carries no position, so the last known one is used; clearing the state makes a late
  // release do nothing.
  if (mouseHeld_ || finger_) input_.Up(last_);
  mouseHeld_ = false;
  finger_.reset();
}

}  // namespace platform
