// The machinery behind the explosion, glass, barrel and block operations that bullets, arrows and
// panes each expose under their own names: one query loop driven by a table row per member, and the
// shatter, burst and break steps with the member-specific parts passed in.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/ContentFault.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Prefab.h"
#include "platform/physics/Physics.h"

namespace platform {
class AudioClip;
class AudioSource;
}  // namespace platform

namespace trubelix {

class RivalController;

namespace breakage {

// The fault and its guard belong to the game layer; the projectiles use them under this namespace.
using trubelix::ContentFault;
using trubelix::Guard;
using trubelix::Require;

/// The RivalController on the root of a body part (layer 12); a fault when the content has none.
RivalController& RivalOf(platform::GameObject& part);

/// How one explosion member treats the colliders it reaches.
struct ExplosionRules {
  float radius;
  bool throwBarrelPieces;  // "fracturedBarrel": made non-kinematic, force 800 from 0.5 below
  bool throwLvlStuff;      // "LVLStuff" treated like "fracturedBarrel"
  bool kills;              // layer-12 parts of live rivals are killed
  bool shatters;           // "glass" goes to onGlass
  bool bursts;             // "barrel" goes to onBarrel
};

inline constexpr float kPushRadius = 2.0f;        // explosion force radius of every push
inline constexpr float kBoxPushForce = 4.0f;      // "fragmentedBox"
inline constexpr float kPiecePushForce = 800.0f;  // "fracturedBarrel" (and "LVLStuff")
inline constexpr float kPieceCentreDrop = 0.5f;   // their centre lies this far below the point

// The explosion family, one row per member:          radius  pieces  props  kill   glass  barrel
inline constexpr ExplosionRules kBulletExplosion{/*    */ 3.5f, true, true, true, true, false};
inline constexpr ExplosionRules kArrowExplosion{/*     */ 3.5f, true, false, true, true, false};
inline constexpr ExplosionRules kGrenadeExplosion{/*   */ 2.0f, true, true, true, true, true};
inline constexpr ExplosionRules kGlassExplosion{/*     */ 3.0f, false, false, false, false, false};

/// Takes every collider within rules.radius of `point` (all layers, triggers included, the list
/// fixed at the call) and treats each in turn: push, kill, glass, barrel.
void Explode(platform::Vec3 point, const ExplosionRules& rules, const std::function<void(platform::Collider&)>& onGlass,
             const std::function<void(platform::Collider&)>& onBarrel);

/// Shatters `pane`: cue "glass", the shattered copy at the pane's position (no rotation, the pane's
/// scale), the
/// weak blast, the pane's material and trigger colliders on every fragment, the pane destroyed.
/// Returns the spawned copy.
platform::GameObject& ShatterPane(platform::GameObject& pane, const platform::Prefab* shattered,
                                  const std::function<void(platform::Vec3)>& glassExplosion);

/// Bursts `barrel`: cue "barrelExplosion", then `ownSound`, the capsule switched off, the burst barrel
/// and the explosion effect spawned at its position, the explosion, the barrel destroyed.
void BurstBarrel(platform::GameObject& barrel, const platform::Prefab* fractured, const platform::Prefab* effect,
                 const std::function<void()>& ownSound, const std::function<void(platform::Vec3)>& explosion);

/// Breaks a multiplier block: a random fragment group at its position (no rotation), the explosion,
/// the block's material on every fragment, the block destroyed. Returns the fragment group.
platform::GameObject& BreakBlock(platform::GameObject& block, const std::vector<const platform::Prefab*>& groups,
                                 const std::function<void(platform::Vec3)>& explosion);

/// Plays a cue of the sound registry (nothing when no registry exists).
void PlayCue(std::string_view name);

/// Sets the clip of a projectile's own audio source and plays it; a fault without a source.
void PlayOwn(platform::AudioSource* source, const std::shared_ptr<platform::AudioClip>& clip);
/// Plays whatever clip the source holds.
void PlayOwn(platform::AudioSource* source);

/// The `index`-th clip of a Hits list; a fault when the list is too short.
template <class List>
const typename List::value_type& Clip(const List& hits, size_t index) {
  if (index >= hits.size()) throw ContentFault("Hits has no clip " + std::to_string(index));
  return hits[index];
}

/// Main duration of the particle system on the object or, failing that, on its first child.
float EffectDuration(platform::GameObject& effect);

/// Spawns an effect template and has it destroyed after its main duration.
platform::GameObject& SpawnEffect(const platform::Prefab* effect, platform::Vec3 position, platform::Quat rotation);

}  // namespace breakage
}  // namespace trubelix
