// The six rival templates: three agent kinds ("agent1", "agent2", "agent3": two-tone suits, three
// material slots, idle variants "anim1"/"anim2") and three one-colour kinds, each an animated
// figure over an eleven-part ragdoll on layer 12.
#pragma once

#include <vector>

#include "platform/core/Prefab.h"
#include "platform/render/Material.h"

namespace trubelix::content {

/// The six kinds, in draw order (index 0's rotation, facing the oncoming gun, is given to every rival).
/// Each root carries RivalController, a rigid body, a capsule collider and an animator; child 0 is the
/// skeleton (body parts with colliders, rigid bodies and joints; the head tagged "head"), child 1 the
/// figure's skinned mesh renderer.
std::vector<const platform::Prefab*> RivalPrefabs();

/// The material every slot of a dead rival's figure turns to.
const platform::MaterialPtr& RivalGrayMaterial();

/// Names of the eleven body parts, pelvis first.
std::vector<const char*> RivalBoneNames();

}  // namespace trubelix::content
