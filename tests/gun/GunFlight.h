// A timing player for the gun's flight: presses when the barrel points down and back, as a player
// who has learned the rhythm does. Used by the flight test and for tuning the gun bodies.
#pragma once

#include <algorithm>
#include <cmath>

#include "gun/GunFixture.h"

namespace trubelix::testing {

struct FlightResult {
  int presses = 0;
  /// Presses (the opening shot not counted) until the gun was 17 units further along the course;
  /// -1 when it never got there.
  int pressesForSegment = -1;
  float lowest = 1e9f;
  float highest = -1e9f;
  float distance = 0;  // along +z from the start
  bool lost = false;
};

/// Where the player wants the barrel when pressing: straight down when low (to climb), more to the
/// back when high (to travel).
inline platform::Vec3 Aim(float height) {
  const float back = std::clamp((height - 1.0f) * 0.5f, 0.15f, 1.2f);
  return glm::normalize(platform::Vec3(0, -1.0f, -back));
}

/// Starts play the way the start control does (pressed and released over it, the opening shot in
/// the release frame) after `waitFrames` frames on the start screen, then, until `seconds` of game
/// time, presses whenever the barrel points back (never forward: that would push the gun back along
/// the course), lies within `windowDegrees` of Aim() and `minGap` seconds passed since the last
/// press. A press is held for one frame.
inline FlightResult FlyWithTimedPresses(GunFixture& f, float seconds, float windowDegrees = 30.0f, float minGap = 0.3f,
                                        int waitFrames = 2) {
  FlightResult r;
  const float cosWindow = std::cos(windowDegrees * platform::kDeg2Rad);
  // The start control: pressed and released over it; the release frame starts play.
  f.OverControl(true);
  f.Press();
  f.Frames(waitFrames);
  f.gm().StartGameSetter();
  f.Release();
  f.Frames(1);
  f.OverControl(false);
  const float startZ = f.gunObject().transform().position().z;
  double lastPress = f.Now();
  bool down = false;
  while (f.Now() < seconds) {
    if (down) {
      f.Release();
      down = false;
    } else if (const platform::Vec3 barrel = f.gunObject().transform().forward();
               f.Now() - lastPress >= minGap && barrel.z <= 0.0f &&
               glm::dot(barrel, Aim(f.gunObject().transform().position().y)) > cosWindow) {
      f.Press();
      down = true;
      lastPress = f.Now();
      ++r.presses;
    }
    f.Frames(1);
    const platform::Vec3 p = f.gunObject().transform().position();
    r.lowest = std::min(r.lowest, p.y);
    r.highest = std::max(r.highest, p.y);
    r.distance = p.z - startZ;
    if (r.pressesForSegment < 0 && r.distance >= 17.0f) r.pressesForSegment = r.presses;
    if (GameManager::GameIsEnd) {
      r.lost = true;
      break;
    }
  }
  return r;
}

}  // namespace trubelix::testing
