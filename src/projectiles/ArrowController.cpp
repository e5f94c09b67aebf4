// ArrowController: flight orientation, the first hit that sticks the arrow, riding a killed rival's
// body part, and the arrow's barrel, glass, explosion and block operations.
#include "projectiles/ArrowController.h"

#include <limits>

#include "game/GameManager.h"
#include "game/Tags.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "projectiles/Breakage.h"
#include "rivals/RivalController.h"

namespace trubelix {

using platform::Collider;
using platform::GameObject;
using platform::Vec3;
namespace bk = breakage;

namespace {
constexpr float kHeadShotDelay = 0.4f;
constexpr float kKillRayLength = 8.0f;
constexpr float kRideDelay = 0.05f;  // the ragdoll takes over before the arrow picks its part
constexpr float kTipReach = 0.2f;    // the point ahead of the arrow where body parts are looked for
constexpr float kPartSearchRadius = 1.0f;
constexpr size_t kOrdinaryHit = 0;
constexpr size_t kFenceHit = 1;

}  // namespace

void ArrowController::Start() {
  rb = GetComponent<platform::Rigidbody>();
  audioSource = GetComponent<platform::AudioSource>();
}

void ArrowController::Update() {
  // An arrow at rest (launched by a force not yet applied) keeps its spawn orientation.
  if (platform::Rigidbody* body = rb.get()) {
    const Vec3 v = body->velocity();
    // Once RemoveBody has cleared rb this is skipped, so a stuck arrow keeps the angle it hit at.
    // The threshold, a speed of 0.0001, avoids asking for a direction from a zero vector.
    if (glm::dot(v, v) > 1e-8f) transform().SetRotation(platform::LookRotation(v));
  }
}

void ArrowController::OnTriggerEnter(Collider& other) {
  bk::Guard("ArrowController trigger", [&] {
    GameObject& entered = other.gameObject();
    const std::string tag = entered.tag();
    const bool onRival = entered.layer() == layers::kRivalBody;

    // Stage 1, the first hit: the arrow stops and sticks (or, on a dead rival, flies on spent).
    const bool hitSurface = tag == tags::kWall || tag == tags::kLvlStuff || tag == tags::kRival ||
                            tag == tags::kFence || tag == tags::kShield || BeginsWithX(tag) || onRival;
    // collided limits sticking to the first surface, while the tag dispatch below runs on each
    // trigger. Barrel and glass tags are not in hitSurface, so the arrow does not stop in them
    // unless they are on the rival layer.
    if (!collided && hitSurface) {
      RivalController* rival = onRival ? &bk::RivalOf(entered) : nullptr;
      if (rival && !rival->killed) {
        RemoveBody();
        // Parts near the tip are gathered now, but one is chosen only after kRideDelay, when
        // delayGetEnemy measures the distances from where things are by then.
        delayFindRivalParts();
        Invoke(&ArrowController::delayGetEnemy, kRideDelay);
        platform::Instantiate(bk::Require(Blood, "no blood template"), transform().position(),
                              platform::IdentityQuat());
        if (tag == tags::kHead) Invoke(&ArrowController::DelaySFXHeadShot, kHeadShotDelay);
        rival->killingRival();
        // A kill opens the way to the multiplier blocks only when the ray's hit within 8 units is
        // one of them or a rival part. CanX then stays set for the later trigger that reaches the
        // block.
        if (platform::Physics::Raycast(transform().position(), transform().forward(), myHit, kKillRayLength)) {
          const std::string& ahead = myHit.collider->gameObject().tag();
          if (BeginsWithX(ahead) || ahead == tags::kRivalParts) CanX = true;
        }
      } else if (!rival) {
        RemoveBody();
        transform().SetParent(&entered.transform(), true);
      }
      // Also reached for an already dead rival, where neither branch above ran: the arrow keeps
      // its body and its flight but can no longer stick.
      bk::PlayOwn(audioSource.get(), bk::Clip(Hits, tag == tags::kFence ? kFenceHit : kOrdinaryHit));
      collided = true;
    }

    // Stage 2, dispatch on the tag.
    if (const int multiplier = MultiplierOfTag(tag)) {
      // The first block broken sets GameIsEnd in xBlockCollide, so later arrows are removed
      // instead of scoring again.
      if (GameManager::GameIsEnd || !CanX)
        platform::Destroy(gameObject());
      else
        xBlockCollide(entered, multiplier);
    } else if (tag == tags::kBarrel) {
      if (!GameManager::IsBarrelExploid) BarrelBurst(entered);
    } else if (tag == tags::kGlass) {
      if (GameManager::GameIsEnd)
        platform::Destroy(gameObject());
      else
        galassCollide(other);
    }
  });
}

void ArrowController::RemoveBody() {
  if (platform::Rigidbody* body = rb.get()) {
    // Removal waits for the frame's end, so the body is made kinematic to stop forces moving it
    // until then. Clearing rb makes a second call do nothing and tells Update and delayGetEnemy
    // that the body is gone.
    body->SetKinematic(true);
    world().Destroy(*body);
    rb.reset();
  }
}

void ArrowController::DelaySFXHeadShot() {
  if (auto* manager = platform::FindObjectOfType<GameManager>()) manager->HeadShotVoiceCombo();
}

void ArrowController::delayFindRivalParts() {
  findRivalParts(transform().position() + transform().forward() * kTipReach);
}

void ArrowController::findRivalParts(Vec3 explosionPoint) {
  for (Collider* c : platform::Physics::OverlapSphere(explosionPoint, kPartSearchRadius)) {
    GameObject& o = c->gameObject();
    // Handles rather than pointers, because parts may be destroyed before the delayed pick. The
    // list is appended to, not cleared.
    if (o.GetComponent<platform::Rigidbody>() && o.layer() == layers::kRivalBody) rivalParts.emplace_back(&o);
  }
}

void ArrowController::delayGetEnemy() {
  GameObject* part = GetClosestOBJ(rivalParts);
  transform().SetParent(part ? &part->transform() : nullptr, true);
  if (platform::Rigidbody* body = rb.get()) body->SetKinematic(true);
}

GameObject* ArrowController::GetClosestOBJ(const std::vector<platform::Handle<GameObject>>& obj) {
  const Vec3 from = transform().position();
  GameObject* closest = nullptr;
  // Starting at infinity lets the first live part win; the strict comparison keeps the earlier of
  // two equally near. An empty or fully expired list gives nullptr, and delayGetEnemy then leaves
  // the arrow without a parent.
  float best = std::numeric_limits<float>::infinity();
  for (const auto& handle : obj) {
    GameObject* o = handle.get();
    if (!o) continue;
    const float d = glm::distance(o->transform().position(), from);
    if (d < best) {
      best = d;
      closest = o;
    }
  }
  return closest;
}

void ArrowController::xBlockCollide(GameObject& block, int multiplier) {
  bk::PlayCue("xCollision");
  GameManager::GameIsEnd = true;
  collided = true;
  if (auto* manager = platform::FindObjectOfType<GameManager>()) manager->NextLevel();
  // An arrow that stuck into the block goes with it.
  fragmented = &bk::BreakBlock(block, FragmentedCapsul, [this](Vec3 at) { ExplosionWork(at); });
  GameManager::CalculateCoin(multiplier);
}

void ArrowController::BarrelBurst(GameObject& barrel) {
  // Arrows leave IsBarrelExploid alone and fly on.
  bk::BurstBarrel(
      barrel, FracturedBarrel, BarrelExplosion, [this] { bk::PlayOwn(audioSource.get()); },
      [this](Vec3 at) { ExplosionWork(at); });
}

void ArrowController::ExplosionWork(Vec3 explosionPoint) {
  // Panes in the blast go back through galassCollide. The barrel callback is empty, so
  // kArrowExplosion must leave bursts off; calling an empty std::function throws.
  bk::Explode(
      explosionPoint, bk::kArrowExplosion, [this](Collider& pane) { galassCollide(pane); }, nullptr);
}

void ArrowController::GlassExplosionWork(Vec3 explosionPoint) {
  // Both callbacks are empty, so kGlassExplosion must have shatters and bursts off. Panes
  // therefore do not set each other off in a chain.
  bk::Explode(explosionPoint, bk::kGlassExplosion, nullptr, nullptr);
}

void ArrowController::galassCollide(Collider& col) {
  fragmented = &bk::ShatterPane(col.gameObject(), FrgmentedGlass, [this](Vec3 at) { GlassExplosionWork(at); });
}

}  // namespace trubelix
