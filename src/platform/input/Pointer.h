// The pointer: mouse and touch as one pointer, sampled once at the start of every frame.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

/// What the game sees of the pointer during one frame.
struct PointerState {
  bool held = false;      // button or finger down
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
  Vec2 position{0, 0};    // screen pixels, origin top-left
};

/// Raw pointer events, fed by the desktop runtime (SDL mouse and touch) or scripted by the harness;
/// World::Frame samples them into the frame's PointerState.
class PointerInput {
 public:
  void Down(Vec2 pos);
  void Up(Vec2 pos);
  void Move(Vec2 pos);
  /// Turns the queued events into this frame's state (called by World::Frame).
  void Sample();
  const PointerState& state() const { return state_; }
  /// Screen size in pixels, for converting positions (set by the runtime).
  Vec2 screenSize{540, 960};

 private:
  struct Event {
    int kind;  // 0 down, 1 up, 2 move
    Vec2 pos;
  };
  std::vector<Event> queue_;
  PointerState state_;
  bool down_ = false;
};

/// The pointer state of the current world's frame.
const PointerState& Pointer();

}  // namespace platform
