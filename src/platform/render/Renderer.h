// Renderer: the base of the components that draw meshes (MeshRenderer, SkinnedMeshRenderer).
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace platform {

/// Material slots and shadow flags shared by the mesh-drawing components. A disabled renderer (or
/// one on an inactive object) draws nothing. Slots are swappable at any time (a dead rival's
/// figure turns grey by SetMaterials); slot i draws sub-mesh i. A slot without a material draws
/// with the default white material.
class Renderer : public Component {
 public:
  const std::vector<MaterialPtr>& materials() const { return materials_; }
  void SetMaterials(std::vector<MaterialPtr> m) { materials_ = std::move(m); }
  /// Slot 0 (nullptr when there are no slots).
  Material* material() const { return materials_.empty() ? nullptr : materials_[0].get(); }
  const MaterialPtr& sharedMaterial() const;
  /// Replaces slot 0 (adds it when there are no slots).
  void SetMaterial(MaterialPtr m);
  /// The material of slot i, or nullptr.
  Material* materialAt(size_t i) const { return i < materials_.size() ? materials_[i].get() : nullptr; }

  bool castShadows = true;
  bool receiveShadows = true;

 private:
  std::vector<MaterialPtr> materials_;
};

}  // namespace platform
