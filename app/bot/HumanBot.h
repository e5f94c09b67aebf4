// The "human" bot profile: it plays from the picture as a person does. It reads the barrel's
// direction on screen (a barrel seen end-on or edge-on reads as nothing), judges that angle with an
// error of up to ±15°, sees everything 200 ms late and presses at most four times a second.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace trubelix::bot {

/// What a person takes in about the player's gun.
struct HumanProfile {
  double reactionSeconds = 0.2;  // the picture a decision is made from is this old
  float angleErrorDegrees = 15;  // the judged screen angle is off by up to this, either way
  double minPressGap = 0.25;     // at most four presses a second
  float unreadablePixels = 8;    // a barrel shorter than this on screen shows no direction
  uint32_t seed = 1;             // of the misjudgments
};

/// One look at the screen.
struct ScreenLook {
  double time = 0;                     // real seconds
  bool seen = false;                   // the gun was on screen in front of the camera
  float barrelAngle = 0;               // screen angle of pivot → muzzle (radians, y down), when readable
  bool readable = false;               // the barrel showed a direction
  float spin = 0;                      // screen angle change per second, from the previous look
  platform::Vec2 gun{0, 0};            // screen position of the gun
  platform::Vec2 travelAim{0, 0};      // screen direction of "back and down" from the gun for its height
  float height = 0;                    // how high the gun flies (the course shows it)
  bool resting = false;                // lies still on the course (the scenery stands, it does not turn)
  std::vector<platform::Vec2> rivals;  // live rivals within reach, screen points of their chests
  std::vector<platform::Handle<platform::GameObject>> rivalObjects;  // the same rivals
  /// Multiplier blocks within reach as seen from the gun: the screen direction of each block's
  /// middle and half the angle it spans (radians), where the gun's plane cuts it.
  std::vector<std::pair<float, float>> blocks;
};

class HumanPlayer {
 public:
  explicit HumanPlayer(HumanProfile profile = {});

  /// Looks at the screen (call every frame of play) and returns whether to press now.
  bool Frame(platform::World& world, double now);
  /// A new level: nothing seen yet.
  void Reset();

  const std::deque<ScreenLook>& looks() const { return looks_; }

 private:
  ScreenLook Look(platform::World& world, double now) const;
  bool Decide(const ScreenLook& seen, double now);

  HumanProfile profile_;
  std::mt19937 rng_;
  std::deque<ScreenLook> looks_;
  float error_ = 0;  // radians, this look's misjudgment
  double errorDrawn_ = -1e9;
  double lastPress_ = -1e9;
  /// Shots taken at each rival this level; a person gives up on one after two.
  std::vector<std::pair<platform::Handle<platform::GameObject>, int>> rivalShots_;
};

}  // namespace trubelix::bot
