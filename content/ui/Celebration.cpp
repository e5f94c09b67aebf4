// Celebration: flying coins, the counting coin counter and confetti.
#include "content/ui/Celebration.h"

#include <algorithm>
#include <cmath>

#include "content/ui/UiKit.h"
#include "game/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"
#include "ui/SuffixFormat.h"

namespace trubelix::content {

using platform::Vec2;
using namespace ui;

namespace {

// Negative because positions here have y pointing up.
constexpr float kGravity = -2600;  // reference px/s²: confetti falls
constexpr double kConfettiSeconds = 1.8;
constexpr float kCoinSize = 76;

// Starts and stops with zero speed and gives exactly 0 at 0 and 1 at 1; a quarter of the way in it
// has covered only 0.156.
float EaseInOut(float t) { return t * t * (3 - 2 * t); }

// Coins and confetti both start hidden, and Update activates them only after giving them a
// position, so none flashes at its default place.
platform::GameObject& Decoration(platform::GameObject& layer, const char* name, Vec2 size,
                                 const platform::Sprite& sprite, platform::Color color) {
  platform::GameObject& o = Node(layer, name, {0, 0}, {0, 0}, size, Vec2(0.5f, 0.5f));
  AddImage(o, sprite, color);
  o.SetActive(false);  // shown from its first placed frame
  return o;
}

}  // namespace

// Takes the present state as the baseline; otherwise the first Update would read an existing
// balance or an open win menu as a fresh payout or win.
void Celebration::Start() {
  lastCoin_ = GameManager::Coin;
  winShown_ = winMenu && winMenu->activeInHierarchy();
  if (counter) counter->SetActive(false);
}

// Screen rects count y downwards, so y is flipped before dividing by the canvas scale: on a screen
// 2400 high with scale 2, a centre at (200, 400) becomes (100, 1000). On failure `out` is left
// untouched.
bool Celebration::CentreOf(platform::GameObject* object, Vec2& out) {
  if (!object) return false;
  const auto rect = world().Get<platform::UISystem>().ScreenRectOf(*object);
  const auto* canvas = gameObject().root().GetComponent<platform::Canvas>();
  if (!rect || !canvas) return false;
  const Vec2 screen = world().pointer().screenSize;
  const float scale = canvas->ScaleFor(screen);
  const Vec2 c = rect->center();
  out = Vec2(c.x, screen.y - c.y) / scale;
  return true;
}

// Without both end points there is no flight and no count-up. With the defaults the coins leave
// 0.05 s apart and the last lands at 1.05 s; counting runs from 0.48 to 1.38 s, and the counter
// hides at 1.78 s.
void Celebration::StartPayout(int64_t before, int64_t after) {
  Vec2 a, b;
  if (!CentreOf(from.get(), a) || !CentreOf(to.get(), b)) return;
  for (int i = 0; i < kCoins; ++i) {
    auto& coin = Decoration(gameObject(), "FlyingCoin", {kCoinSize, kCoinSize}, CoinSprite(), kWhite);
    flights_.push_back({&coin, a, b, now_ + 0.05 * i});
  }
  countFrom_ = before;
  countTo_ = after;
  countStart_ = now_ + flightSeconds * 0.8;
  countUntil_ = countStart_ + countSeconds + 0.4;
  if (counter) counter->SetActive(true);
  if (counterText) counterText->text = trubelix::FormatSuffix(before);
}

void Celebration::Burst(Vec2 where, int count, float speed) {
  static const platform::Color colours[] = {Rgb(0xff4d6d), Rgb(0xffd23f), Rgb(0x3ddc97),
                                            Rgb(0x4cc9f0), Rgb(0xb388ff), Rgb(0xff8a1f)};
  std::uniform_real_distribution<float> angle(0.15f, 3.0f), power(0.45f, 1.0f), spin(-9, 9), size(18, 34);
  // The angles, 0.15 to 3.0 radians, all point upwards, so each piece rises before it falls. Power
  // varies the speed: 1900 gives 855 to 1900.
  for (int i = 0; i < count; ++i) {
    const float a = angle(rng_), p = power(rng_) * speed, s = size(rng_);
    auto& piece =
        Decoration(gameObject(), "Confetti", {s, s * 0.55f}, platform::Sprite::Solid("Confetti"), colours[i % 6]);
    confetti_.push_back({&piece, where, Vec2(std::cos(a), std::sin(a)) * p, spin(rng_), 0, now_});
  }
}

void Celebration::Update() {
  // Unscaled time keeps the celebration running when the game is slowed or paused.
  const float dt = world().time().unscaledDeltaTime;
  now_ += dt;

  const int64_t coin = GameManager::Coin;
  const bool winShown = winMenu && winMenu->activeInHierarchy();
  Vec2 top = Vec2(540, 1500);
  if (const auto* canvas = gameObject().root().GetComponent<platform::Canvas>())
    top = Vec2(canvas->SizeFor(world().pointer().screenSize).x / 2,
               canvas->SizeFor(world().pointer().screenSize).y * 0.78f);
  if (winShown && !winShown_) {
    Burst(top + Vec2(-260, 0), kConfetti / 2, 1900);
    Burst(top + Vec2(260, 0), kConfetti / 2, 1900);
  }
  // Compares with the last frame's balance, so this must come before lastCoin_ is updated. A gain
  // while the win menu is hidden is absorbed without any coins flying.
  if (coin > lastCoin_ && winShown) StartPayout(lastCoin_, coin);
  if (coin < lastCoin_) {
    // Something bought: a smaller burst from the coin counter.
    Vec2 c;
    if (CentreOf(to.get(), c)) Burst(c + Vec2(0, -40), kConfetti / 2, 1300);
  }
  lastCoin_ = coin;
  winShown_ = winShown;

  for (auto it = flights_.begin(); it != flights_.end();) {
    platform::GameObject* image = it->image.get();
    // Negative until the coin's staggered start; it then stays hidden but remains in the list.
    const float t = float((now_ - it->start) / flightSeconds);
    if (!image || t >= 1) {
      if (image) world().Destroy(*image);
      it = flights_.erase(it);
      continue;
    }
    auto* rect = image->GetComponent<platform::UIRect>();
    if (t >= 0) {
      image->SetActive(true);
      // The sine in the arc is 0 at both ends, so the coin leaves and arrives exactly on its
      // points; halfway it is 140 left and 120 above the straight line.
      const float e = EaseInOut(t);
      // An arc: up and out first, then into the counter.
      const Vec2 p = glm::mix(it->from, it->to, e) + Vec2(-140, 120) * std::sin(e * 3.14159f);
      rect->anchoredPosition = p;
      const float s = 1.0f - 0.35f * e;
      image->transform().SetLocalScale(platform::Vec3(s, s, 1));
    }
    ++it;
  }

  for (auto it = confetti_.begin(); it != confetti_.end();) {
    platform::GameObject* image = it->image.get();
    const double age = now_ - it->start;
    if (!image || age >= kConfettiSeconds) {
      if (image) world().Destroy(*image);
      it = confetti_.erase(it);
      continue;
    }
    it->vel.y += kGravity * dt * 0.5f;
    // Raising to the power dt makes the drag independent of frame rate: 35% of the speed is left
    // after one second, however many frames that took.
    it->vel *= std::pow(0.35f, dt);  // air drag: the pieces flutter down
    it->pos += it->vel * dt;
    it->angle += it->spin * dt;
    image->GetComponent<platform::UIRect>()->anchoredPosition = it->pos;
    image->SetActive(true);
    image->transform().SetLocalRotation(platform::Euler(0, 0, it->angle * 57.3f));
    // Opaque until the last half second: alpha is 1 at age 1.3, 0.5 at 1.55 and 0 at 1.8.
    if (auto* img = image->GetComponent<platform::Image>())
      img->color.a = float(std::clamp((kConfettiSeconds - age) / 0.5, 0.0, 1.0));
    ++it;
  }

  if (counter && counter->activeSelf()) {
    if (now_ >= countUntil_) {
      counter->SetActive(false);
    } else if (counterText) {
      // Clamped at both ends, so the old total shows until counting starts and the new one holds
      // for the final 0.4 s.
      const float t = float(std::clamp((now_ - countStart_) / countSeconds, 0.0, 1.0));
      const int64_t shown = countFrom_ + int64_t(double(countTo_ - countFrom_) * EaseInOut(t));
      counterText->text = trubelix::FormatSuffix(shown);
      // The wobble applies only while the number is moving; otherwise the scale returns to exactly
      // 1.
      const float pop = (t > 0 && t < 1) ? 1.0f + 0.08f * std::sin(float(now_) * 40) : 1.0f;
      counter->transform().SetLocalScale(platform::Vec3(pop, pop, 1));
    }
  }
}

}  // namespace trubelix::content
