// Renderer base component: material slots.
#include "platform/render/Renderer.h"

namespace platform {

const MaterialPtr& Renderer::sharedMaterial() const {
  // The result is a reference, so the no-slots case needs a null pointer that outlives the call.
  static const MaterialPtr kNone;
  return materials_.empty() ? kNone : materials_[0];
}

void Renderer::SetMaterial(MaterialPtr m) {
  // Slots after the first keep their materials.
  if (materials_.empty())
    materials_.push_back(std::move(m));
  else
    materials_[0] = std::move(m);
}

}  // namespace platform
