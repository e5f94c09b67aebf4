// Celebration: the interface's top layer of rewards. On a payout, coins fly from the win screen's
// total to the coin counter, which counts up to the new total; a win and a purchase throw confetti.
// It draws only decorations (no pointer targets), so it never swallows a press.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {
class GameObject;
class Text;
}  // namespace platform

namespace trubelix::content {

class Celebration : public platform::Behaviour {
 public:
  /// Where the coins fly from and to, and the lit copy of the coin counter that counts up.
  platform::Handle<platform::GameObject> from;  // the win screen's total coin icon
  platform::Handle<platform::GameObject> to;    // the coin counter's icon
  platform::Handle<platform::GameObject> winMenu;
  platform::Handle<platform::GameObject> counter;  // the lit counter, shown while counting
  platform::Handle<platform::Text> counterText;

  /// Seconds: each coin's flight, and the count-up.
  float flightSeconds = 0.6f;
  float countSeconds = 0.9f;
  static constexpr int kCoins = 10;
  static constexpr int kConfetti = 36;

  void Start() override;
  void Update() override;

  /// The lit counter is counting (tests).
  bool counting() const { return countUntil_ > now_; }
  /// Coins and confetti in the air (tests).
  int flying() const { return int(flights_.size()); }
  int confetti() const { return int(confetti_.size()); }

 private:
  struct Flight {
    platform::Handle<platform::GameObject> image;
    platform::Vec2 from, to;
    double start;
  };
  struct Piece {
    platform::Handle<platform::GameObject> image;
    platform::Vec2 pos, vel;
    float spin, angle;
    double start;
  };
  void StartPayout(int64_t before, int64_t after);
  void Burst(platform::Vec2 where, int count, float speed);
  /// Reference-pixel position (origin bottom-left, y up) of an object's screen centre.
  bool CentreOf(platform::GameObject* object, platform::Vec2& out);

  std::mt19937 rng_{20261224};
  std::vector<Flight> flights_;
  std::vector<Piece> confetti_;
  int64_t lastCoin_ = 0;
  bool winShown_ = false;
  double now_ = 0;
  int64_t countFrom_ = 0, countTo_ = 0;
  double countStart_ = 0, countUntil_ = -1;
};

}  // namespace trubelix::content
