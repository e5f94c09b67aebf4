// Pointer sampling: raw down/up/move events become one state per frame.
#include "platform/input/Pointer.h"

#include "platform/core/World.h"

namespace platform {

void PointerInput::Down(Vec2 pos) { queue_.push_back({0, pos}); }
void PointerInput::Up(Vec2 pos) { queue_.push_back({1, pos}); }
void PointerInput::Move(Vec2 pos) { queue_.push_back({2, pos}); }

void PointerInput::Sample() {
  state_.pressed = false;
  state_.released = false;
  size_t i = 0;
  for (; i < queue_.size(); ++i) {
    const Event& e = queue_[i];
    if (e.kind == 0) {
      state_.position = e.pos;
      if (!down_) {
        down_ = true;
        state_.pressed = true;
      }
    } else if (e.kind == 1) {
      if (!down_) continue;
      // A press and its release in one frame: the press counts now, the release next frame.
      if (state_.pressed) break;
      state_.position = e.pos;
      down_ = false;
      state_.released = true;
    } else {
      state_.position = e.pos;
    }
  }
  queue_.erase(queue_.begin(), queue_.begin() + long(i));
  state_.held = down_;
}

const PointerState& Pointer() { return World::Current().pointer().state(); }

}  // namespace platform
