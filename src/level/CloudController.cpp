// Cloud drift: a fixed step per frame along the cloud's own right axis, wrapping back to z = 280.
#include "level/CloudController.h"

#include "platform/core/GameObject.h"

namespace trubelix {

void CloudController::Update() {
  platform::Transform& t = transform();
  // Fixed per frame on purpose: the drift is not scaled by the frame time.
  t.Translate(platform::Vec3(0.04f, 0, 0), platform::Space::Self);
  const platform::Vec3 p = t.position();
  if (p.z < 20.0f) t.SetPosition(platform::Vec3(p.x, p.y, 280.0f));
}

}  // namespace trubelix
