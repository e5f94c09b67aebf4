// The ten gun bodies built from primitives: one merged mesh per model (metal slot 0, matte slot 1)
// and the muzzle point at the barrel tip.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace trubelix::content {

/// A gun's look in its own frame: +z along the barrel, +y up, origin at the balance point.
struct GunLook {
  std::shared_ptr<platform::Mesh> mesh;
  /// Where projectiles leave: just beyond the barrel tip (outside the body's collider).
  platform::Vec3 muzzle{0, 0, 0};
  /// The accent colour (smoke tint, shop drawings).
  platform::Color accent{1, 1, 1, 1};
};

/// Built once per model and shared by every copy.
const GunLook& GunLookOf(int model);
/// Slot 0: polished dark metal; slot 1: matte wood, polymer and string. Colours come from the
/// vertex colours, so every gun shares these two.
const std::vector<platform::MaterialPtr>& GunMaterials();

}  // namespace trubelix::content
