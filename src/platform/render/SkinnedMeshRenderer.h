// SkinnedMeshRenderer: a figure drawn as rigid parts that follow bone transforms (the rivals).
#pragma once

#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace platform {

/// One rigid part: drawn at bone.localToWorld() * local with material slot `materialSlot`.
struct SkinnedPart {
  Handle<GameObject> bone;  // weak: a part whose bone is gone is skipped
  std::shared_ptr<Mesh> mesh;
  Mat4 local{1.0f};
  int materialSlot = 0;
};

/// A multi-material figure. Each part follows its bone (ragdoll parts moved by physics or an
/// animation), so the whole figure is one component whose material slots can be swapped at run time
/// (alive colours, then the grey "dead" material). The object's own transform is not used for drawing.
class SkinnedMeshRenderer : public Renderer {
 public:
  void AddPart(Transform& bone, std::shared_ptr<Mesh> mesh, const Mat4& local = Mat4(1.0f), int materialSlot = 0) {
    parts_.push_back(SkinnedPart{Handle<GameObject>(&bone.gameObject()), std::move(mesh), local, materialSlot});
  }
  const std::vector<SkinnedPart>& parts() const { return parts_; }
  std::vector<SkinnedPart>& parts() { return parts_; }
  void ClearParts() { parts_.clear(); }

 private:
  std::vector<SkinnedPart> parts_;
};

}  // namespace platform
