// Camera matrices and the main-camera lookup.
#include "platform/camera/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"

namespace platform {

// Turns a camera's pose and lens settings into matrices, and uses them to map between world points
// and screen pixels. WorldToScreenPoint and ScreenPointToRay build both matrices afresh on every
// call, so they follow the current transform and fields. The static lookup picks which camera
// counts as the main one.
Mat4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  // The camera's own axes are the view axes (left-handed: +Z into the screen), so the view is the
  // inverse of its unscaled pose.
  const Mat4 pose = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(pose);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  // Keeps near above zero and far beyond near, since equal planes would divide by zero in the
  // projection.
  const float n = std::max(1e-4f, nearClip);
  const float f = std::max(n * 1.001f, farClip);
  return glm::perspectiveLH_NO(std::clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad, std::max(1e-4f, aspect), n, f);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, Vec2 size) const {
  const Vec4 view = ViewMatrix() * Vec4(world, 1.0f);
  const Vec4 clip = ProjectionMatrix(size.x / std::max(1.0f, size.y)) * view;
  // Avoids dividing by zero for points in the camera's plane. Points behind the camera still give
  // pixels, so callers must check that the returned z is positive.
  const float w = std::abs(clip.w) > 1e-8f ? clip.w : 1e-8f;
  const Vec2 ndc(clip.x / w, clip.y / w);
  return Vec3((ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y, view.z);
}

void Camera::ScreenPointToRay(Vec2 screen, Vec2 size, Vec3& origin, Vec3& direction) const {
  const Mat4 inv = glm::inverse(ProjectionMatrix(size.x / std::max(1.0f, size.y)) * ViewMatrix());
  const float x = screen.x / std::max(1.0f, size.x) * 2 - 1;
  const float y = 1 - screen.y / std::max(1.0f, size.y) * 2;
  // Unprojects the pixel at depth -1 (near plane) and 1 (far plane); dividing by w undoes the
  // perspective.
  Vec4 a = inv * Vec4(x, y, -1, 1), b = inv * Vec4(x, y, 1, 1);
  a /= a.w;
  b /= b.w;
  origin = Vec3(a);
  direction = glm::normalize(Vec3(b) - Vec3(a));
}

Camera* Camera::main(World& world) {
  static const TagId kMainCamera = InternTag("MainCamera");
  Camera* first = nullptr;
  for (Component* c : world.ComponentsOfType<Camera>()) {
    if (!c->enabled()) continue;
    auto* cam = World::As<Camera>(c);
    if (cam->gameObject().CompareTag(kMainCamera)) return cam;
    // Remembered only as a fallback, as a tagged camera later in the list still wins.
    if (!first) first = cam;
  }
  return first;
}

Camera* Camera::main() {
  World* w = World::TryCurrent();
  return w ? main(*w) : nullptr;
}

}  // namespace platform
