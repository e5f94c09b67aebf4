// The autoplay bot: menu taps and the timing of presses on the gun's barrel.
#include "app/bot/Autoplay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "app/bot/FrameHooks.h"
#include "app/bot/ReplayRecorder.h"
#include "content/ui/Ui.h"
#include "game/GameManager.h"
#include "game/Tags.h"
#include "gun/GunController.h"
#include "level/LevelGenerator.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UISystem.h"
#include "rivals/RivalController.h"

namespace trubelix::bot {

using platform::Vec2;
using platform::Vec3;

namespace {

// ---- how the bot plays ----------------------------------------------------------------------
// A shot qualifies for the blocks only when the aim ray meets one within this distance.
constexpr float kBlockReach = 10.0f;
// Over the blocks, the bot settles for any block once the gun is this low (the blocks are 0.8
// high) or the level has used this share of its frames.
constexpr float kSettleHeight = 0.5f;
constexpr double kSettleShareOfCap = 0.5;
// Half the length of a block along the course (its origin is the centre of its bottom face).
constexpr float kBlockHalfDepth = 1.5f;
// Rivals are worth a shot only this close; a shot along the course kicks the gun back.
constexpr float kRivalReach = 9.0f;
// Shots at one rival before the bot gives up on it.
constexpr int kMaxShotsPerRival = 2;
// Never shoot a rival below this height: the kick of a forward shot costs height too.
constexpr float kRivalShotMinHeight = 1.2f;
// Least real time between two presses that only keep the gun travelling (seconds).
constexpr double kTravelGap = 0.3;
// A travel press waits for the barrel within this angle of where the bot wants it.
constexpr float kTravelWindowDegrees = 30.0f;
// Below this height the bot presses whenever the barrel points down at all.
constexpr float kLowHeight = 0.3f;
// A gun slower than this (units/s, rad/s) lies still on the course.
constexpr float kRestingSpeed = 0.3f;
constexpr float kRestingSpin = 0.5f;

// Where the barrel should point for a travel press: straight down when low (the kick lifts), more
// to the back when high (the kick carries the gun along the course).
Vec3 TravelAim(float height) {
  const float back = std::clamp((height - 1.0f) * 0.5f, 0.15f, 1.2f);
  return glm::normalize(Vec3(0, -1.0f, -back));
}

// Screen fractions tried, in order, for a press that must miss every control.
constexpr std::array<Vec2, 6> kFreeSpots{
    {{0.5f, 0.5f}, {0.5f, 0.4f}, {0.5f, 0.62f}, {0.3f, 0.5f}, {0.7f, 0.5f}, {0.5f, 0.25f}}};

platform::GameObject* FindNamed(platform::World& world, std::string_view name) {
  platform::GameObject* found = nullptr;
  world.ForEachObject([&](platform::GameObject& o) {
    if (!found && o.name() == name) found = &o;
  });
  return found;
}

// The rival whose live body part this is, or nullptr.
platform::GameObject* LiveRivalOf(platform::GameObject& part) {
  if (part.layer() != layers::kRivalBody) return nullptr;
  platform::GameObject& root = part.root();
  const auto* rival = root.GetComponent<RivalController>();
  return rival && !rival->killed ? &root : nullptr;
}

// Past the far edge of the wanted block the bot takes whatever block it can still hit.
float SettleZ(platform::World& world, int wanted) {
  for (const MultiplierBlock& b : kMultiplierBlocks) {
    if (b.multiplier < wanted) continue;
    const std::vector<platform::GameObject*> blocks = world.FindGameObjectsWithTag(b.tag);
    if (!blocks.empty()) return blocks.front()->transform().position().z + kBlockHalfDepth;
  }
  return -1e9f;
}

}  // namespace

// ---- the bot ------------------------------------------------------------------------------------

std::optional<Vec2> FreeScreenPoint(platform::World& world) {
  const Vec2 size = world.pointer().screenSize;
  for (Vec2 f : kFreeSpots) {
    const Vec2 p(std::round(f.x * size.x), std::round(f.y * size.y));
    if (platform::RaycastAll(world, p).empty()) return p;
  }
  return std::nullopt;
}

std::optional<Vec2> ControlCentre(platform::World& world, const char* name) {
  platform::GameObject* control = FindNamed(world, name);
  if (!control || !control->activeInHierarchy()) return std::nullopt;
  const auto rect = world.Get<platform::UISystem>().ScreenRectOf(*control);
  if (!rect) return std::nullopt;
  return rect->center();
}

Autoplay::Autoplay(AutoplayOptions options, FILE* out)
    : options_(options),
      out_(out),
      tracker_(options.levelFrameCap,
               [this](const LevelRecord& r) {
                 if (!out_) return;
                 std::fputs((FormatRecord(r) + "\n").c_str(), out_);
                 std::fflush(out_);
               }),
      human_(options.human) {}

bool Autoplay::finished() const { return int(tracker_.records().size()) >= options_.levels; }

void Autoplay::PressAt(platform::World& world, Vec2 pos) {
  world.pointer().Down(pos);
  held_ = true;
  heldAt_ = pos;
}

void Autoplay::Release(platform::World& world) {
  world.pointer().Up(heldAt_);
  held_ = false;
}

bool Autoplay::TapControl(platform::World& world, const char* name) {
  const auto centre = ControlCentre(world, name);
  if (!centre) return false;
  PressAt(world, *centre);  // released next frame: the control fires on the release
  return true;
}

void Autoplay::BeforeFrame(platform::World& world, uint64_t frame) {
  world.MakeCurrent();
  if (held_) {
    // Every press and tap lasts one frame.
    Release(world);
    return;
  }
  if (finished()) return;
  if (world.sceneLoads() != sceneLoads_) {
    sceneLoads_ = world.sceneLoads();
    phase_ = Phase::Menu;
    waitFrames_ = 0;
    settleZ_ = SettleZ(world, options_.wantedMultiplier);
    rivalShots_.clear();
    human_.Reset();
  }
  if (tracker_.levelOver() && phase_ != Phase::EndScreen) {
    phase_ = Phase::EndScreen;
    waitFrames_ = 0;
    if (tracker_.capped()) {
      // Nothing ended the level in time: give it up as the lose screen's retry would.
      if (recorder_) recorder_->NoteReset(frame);
      if (auto* gm = world.FindObjectOfType<GameManager>()) gm->Reset();
    }
  }
  switch (phase_) {
    case Phase::Menu:
      // The flags of the last level stand until the new scene's first frame has run its level start.
      if (++waitFrames_ < 2) break;
      if (GameManager::GameIsStart) {
        phase_ = Phase::Play;
        Play(world);
      } else if (TapControl(world, content::names::kStartButton.data())) {
        waitFrames_ = 1;
      }
      break;
    case Phase::Play: Play(world); break;
    case Phase::EndScreen:
      // Wait for the screen to settle, then continue; tap again if a tap did not take. A level given
      // up waits for its reload.
      if (tracker_.capped()) break;
      if (++waitFrames_ >= options_.endScreenFrames) {
        // A gun that falls after a win brings the lose screen over the win screen: its retry is
        // the control on top then.
        if (TapControl(world, content::names::kLoseRetry.data()) ||
            TapControl(world, content::names::kWinContinue.data()))
          waitFrames_ = 0;
      }
      break;
  }
}

void Autoplay::AfterFrame(platform::World& world, uint64_t) { tracker_.AfterFrame(world); }

void Autoplay::Play(platform::World& world) {
  if (!GameManager::GameIsStart || GameManager::GameIsEnd) return;
  GunController* gun = world.FindObjectOfType<GunController>();
  if (!gun) return;
  platform::GameObject* muzzle = gun->ShootPoint.get();
  const platform::Transform& body = gun->transform();
  const Vec3 barrel = muzzle ? muzzle->transform().forward() : body.forward();
  const Vec3 origin = muzzle ? muzzle->transform().position() : body.position();
  const float height = body.position().y;
  // Real time: in slow motion game time crawls, and the gun still needs its presses.
  const double now = world.time().realTime;
  if (options_.profile == BotProfile::Human) {
    if (!human_.Frame(world, now)) return;
    if (const auto spot = FreeScreenPoint(world)) {
      PressAt(world, *spot);
      lastPress_ = now;
      ++totalPresses_;
    }
    return;
  }

  bool press = false;
  bool flyOn = false;  // a press now would end the level on a block the bot wants to pass
  platform::RaycastHit hit;
  if (platform::Physics::Raycast(origin, barrel, hit, std::max(kBlockReach, kRivalReach))) {
    if (platform::GameObject* target = hit.gameObject()) {
      const int multiplier = MultiplierOfTag(target->tag());
      if (multiplier > 0 && hit.distance <= kBlockReach) {
        // A qualified shot: the level ends where it lands. Fly on for a better block while the gun
        // is high enough to get there.
        press = multiplier >= options_.wantedMultiplier || height < kSettleHeight || body.position().z > settleZ_ ||
                double(tracker_.levelFrames()) > kSettleShareOfCap * double(options_.levelFrameCap);
        flyOn = !press;
      } else if (platform::GameObject* rival = LiveRivalOf(*target);
                 rival && hit.distance <= kRivalReach && height > kRivalShotMinHeight) {
        // A rival that two shots did not kill stands behind something: stop paying kicks for it.
        auto it = std::find_if(rivalShots_.begin(), rivalShots_.end(), [&](const auto& e) { return e.first == rival; });
        if (it == rivalShots_.end()) it = rivalShots_.insert(rivalShots_.end(), {rival, 0});
        press = it->second < kMaxShotsPerRival;
        if (press) ++it->second;
      }
    }
  }
  if (!press && now - lastPress_ >= kTravelGap && barrel.z <= 0.0f) {
    const float cosWindow = std::cos(kTravelWindowDegrees * platform::kDeg2Rad);
    press = glm::dot(barrel, TravelAim(height)) > cosWindow;
  }
  if (!press && height < kLowHeight && barrel.y < -0.3f && now - lastPress_ >= kTravelGap * 0.5) press = true;
  if (!press && now - lastPress_ >= kTravelGap) {
    // Lying still on the course (it has stopped turning): any press kicks it up and sets it turning.
    if (const auto* rb = gun->GetComponent<platform::Rigidbody>())
      press = glm::length(rb->velocity()) < kRestingSpeed && glm::length(rb->angularVelocity()) < kRestingSpin;
  }
  if (!press || flyOn) return;
  const auto spot = FreeScreenPoint(world);
  if (!spot) return;
  PressAt(world, *spot);
  lastPress_ = now;
  ++totalPresses_;
}

// ---- running --------------------------------------------------------------------------------------

void AttachAutoplay(platform::RuntimeOptions& run, Autoplay& bot) {
  Chain(run.beforeFrame, [&bot](platform::World& world, uint64_t frame) { bot.BeforeFrame(world, frame); });
  Chain(run.afterFrame, [&bot](platform::World& world, uint64_t frames) { bot.AfterFrame(world, frames); });
  Chain(run.shouldStop, [&bot](platform::World&) { return bot.finished(); });
  if (bot.finished()) run.maxFrames = 1;
}

int RunAutoplay(platform::World& world, const AutoplayOptions& options, platform::RuntimeOptions run, FILE* out,
                std::string* error, ReplayRecorder* recorder) noexcept {
  Autoplay bot(options, out);
  bot.SetRecorder(recorder);
  run.fixedFrameTime = 1.0 / 60.0;
  if (recorder) AttachRecorder(run, *recorder);
  AttachAutoplay(run, bot);
  return options.headless ? platform::RunHeadless(world, run, error) : platform::RunDesktop(world, run, error);
}

}  // namespace trubelix::bot
