// The shared explosion query loop and the shatter, burst and break steps.
#include "projectiles/Breakage.h"

#include "audio/AudioManager.h"
#include "game/Tags.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "rivals/RivalController.h"

namespace trubelix::breakage {

using platform::Collider;
using platform::GameObject;
using platform::Vec3;

namespace {
/// A component of an object that may have been destroyed earlier in this frame: such an object
/// still answers until the frame ends, so a pane reached twice in one frame shatters twice.
template <class T>
T* ComponentOfDoomed(GameObject& o) {
  for (const auto& c : o.components())
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}
}  // namespace

RivalController& RivalOf(GameObject& part) {
  // Body parts carry the layer while the controller sits on the root of their hierarchy, so the
  // lookup goes there from whichever part was hit.
  return Require(part.root().GetComponent<RivalController>(),
                 "'" + part.name() + "' is on the rival layer but its root has no RivalController");
}

void Explode(Vec3 point, const ExplosionRules& rules, const std::function<void(Collider&)>& onGlass,
             const std::function<void(Collider&)>& onBarrel) {
  // Interned once: a blast compares every collider it reaches.
  static const platform::TagId kFragmentedBox = platform::InternTag(tags::kFragmentedBox);
  static const platform::TagId kFracturedBarrel = platform::InternTag(tags::kFracturedBarrel);
  static const platform::TagId kLvlStuff = platform::InternTag(tags::kLvlStuff);
  static const platform::TagId kGlass = platform::InternTag(tags::kGlass);
  static const platform::TagId kBarrel = platform::InternTag(tags::kBarrel);
  // Taken once, before callbacks run, so pieces that onGlass or onBarrel spawn are not visited by
  // this same loop.
  const std::vector<Collider*> reached = platform::Physics::OverlapSphere(point, rules.radius);
  // Barrel and level pieces are pushed from a point kPieceCentreDrop below the blast, which turns
  // part of the push upward.
  const Vec3 lowered = point - Vec3(0, kPieceCentreDrop, 0);
  for (Collider* c : reached) {
    GameObject& o = c->gameObject();
    const platform::TagId tag = o.tagId();
    if (auto* body = o.GetComponent<platform::Rigidbody>()) {
      if (tag == kFragmentedBox) {
        body->AddExplosionForce(kBoxPushForce, point, kPushRadius);
      } else if ((rules.throwBarrelPieces && tag == kFracturedBarrel) || (rules.throwLvlStuff && tag == kLvlStuff)) {
        // A kinematic body ignores forces, so it has to be released before the push. Boxes above
        // get no such step.
        body->SetKinematic(false);
        body->AddExplosionForce(kPiecePushForce, lowered, kPushRadius);
      }
    }
    if (rules.kills && o.layer() == layers::kRivalBody) {
      RivalController& rival = RivalOf(o);
      if (!rival.killed) rival.killingRival();
    }
    // Callbacks are called unchecked, so a rule that is switched on needs its function: an empty
    // std::function throws. Callers may pass null for rules that are off.
    if (rules.shatters && tag == kGlass) onGlass(*c);
    if (rules.bursts && tag == kBarrel) onBarrel(*c);
  }
}

GameObject& ShatterPane(GameObject& pane, const platform::Prefab* shattered,
                        const std::function<void(Vec3)>& glassExplosion) {
  PlayCue("glass");
  // The position is read once and used for both the shards and the blast. The pane is destroyed
  // last, since its scale and material are still needed.
  const Vec3 at = pane.transform().position();
  GameObject& pieces =
      platform::Instantiate(Require(shattered, "no shattered-pane template"), at, platform::IdentityQuat());
  // Panes are one template scaled to size by the course; the shards cover the pane they replace.
  pieces.transform().SetLocalScale(pane.transform().lossyScale());
  glassExplosion(at);
  auto& paneRenderer = Require(ComponentOfDoomed<platform::MeshRenderer>(pane), "the pane has no mesh renderer");
  for (const auto& child : pieces.children()) {
    Require(child->GetComponent<platform::MeshRenderer>(), "a glass fragment has no mesh renderer")
        .SetMaterial(paneRenderer.sharedMaterial());
    // Trigger colliders give no solid contact, so shards do not block or deflect what flies
    // through them.
    Require(child->GetComponent<Collider>(), "a glass fragment has no collider").SetTrigger(true);
  }
  platform::Destroy(pane);
  return pieces;
}

void BurstBarrel(GameObject& barrel, const platform::Prefab* fractured, const platform::Prefab* effect,
                 const std::function<void()>& ownSound, const std::function<void(Vec3)>& explosion) {
  PlayCue("barrelExplosion");
  ownSound();
  // Must come before explosion(at): the barrel stays until the frame ends, and with its collider
  // on, a blast at its own centre could find it and burst it again.
  Require(barrel.GetComponent<platform::CapsuleCollider>(), "the barrel has no capsule collider").SetEnabled(false);
  const Vec3 at = barrel.transform().position();
  platform::Instantiate(Require(fractured, "no burst-barrel template"), at, platform::IdentityQuat());
  platform::Instantiate(Require(effect, "no barrel-explosion template"), at, platform::IdentityQuat());
  explosion(at);
  platform::Destroy(barrel);
}

GameObject& BreakBlock(GameObject& block, const std::vector<const platform::Prefab*>& groups,
                       const std::function<void(Vec3)>& explosion) {
  // The draw is out of 3 whatever the list holds. With 2 groups, draws of 0 and 1 work and a draw
  // of 2 throws, before anything is spawned or destroyed.
  const size_t k = size_t(platform::Random::Range(0, 3));
  if (k >= groups.size()) throw ContentFault("FragmentedCapsul has no group " + std::to_string(k));
  const Vec3 at = block.transform().position();
  GameObject& group =
      platform::Instantiate(Require(groups[k], "no fragment-group template"), at, platform::IdentityQuat());
  explosion(at);
  auto& blockRenderer = Require(block.GetComponent<platform::MeshRenderer>(), "the block has no mesh renderer");
  for (const auto& child : group.children())
    Require(child->GetComponent<platform::MeshRenderer>(), "a block fragment has no mesh renderer")
        .SetMaterial(blockRenderer.sharedMaterial());
  platform::Destroy(block);
  return group;
}

void PlayCue(std::string_view name) {
  // Without an AudioManager the cue is silently skipped, unlike PlayOwn, which demands its source.
  if (auto* audio = AudioManager::instance.get()) audio->Play(name);
}

void PlayOwn(platform::AudioSource* source, const std::shared_ptr<platform::AudioClip>& clip) {
  // The clip stays on the source, so a later one-argument PlayOwn plays it again, as when an arrow
  // bursts a barrel after an earlier hit.
  Require(source, "the projectile has no audio source").clip = clip;
  source->Play();
}

void PlayOwn(platform::AudioSource* source) { Require(source, "the projectile has no audio source").Play(); }

float EffectDuration(GameObject& effect) {
  auto* system = effect.GetComponent<platform::ParticleSystem>();
  // The fallback looks at the first child only; if neither has a particle system, Require gets
  // null along with a message naming the effect.
  if (!system && effect.childCount() > 0) system = effect.child(0)->GetComponent<platform::ParticleSystem>();
  return Require(system, "effect '" + effect.name() + "' has no particle system").mainDuration();
}

GameObject& SpawnEffect(const platform::Prefab* effect, Vec3 position, platform::Quat rotation) {
  GameObject& copy = platform::Instantiate(Require(effect, "no effect template"), position, rotation);
  // The lifetime is read from the copy itself, so callers need no cleanup, but the returned
  // reference is good only for one main duration.
  platform::Destroy(copy, EffectDuration(copy));
  return copy;
}

}  // namespace trubelix::breakage
