// MeshRenderer: draws one mesh at its object's transform.
#pragma once

#include <memory>

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace platform {

/// Draws `mesh` at the object's world transform, sub-mesh i with material slot i.
class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(std::shared_ptr<Mesh> m, MaterialPtr mat = nullptr) : mesh(std::move(m)) {
    if (mat) SetMaterial(std::move(mat));
  }
  std::shared_ptr<Mesh> mesh;
};

}  // namespace platform
