// StatsDisplay: the on-screen frame-time panel F3 toggles in the desktop window.
#pragma once

#include "platform/core/Object.h"

namespace platform {

class FrameStats;
class GameObject;
class Text;
class World;

/// A small panel in the top-left corner with the recent frame-time percentiles. Built on first show
/// as its own canvas (drawn over every other, never a pointer target) that survives scene reloads;
/// its text changes twice a second, so it costs no layout work in the frames between.
class StatsDisplay {
 public:
  explicit StatsDisplay(World& world) : world_(world) {}
  void Toggle();
  bool shown() const { return shown_; }
  /// Refreshes the text when shown and at least half a second of real time has passed.
  void Update(const FrameStats& stats, double nowSeconds);

 private:
  World& world_;
  bool shown_ = false;
  double lastUpdate_ = -1;
  Handle<GameObject> root_;
  Handle<Text> text_;
};

}  // namespace platform
