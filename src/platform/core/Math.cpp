// Euler and look-rotation helpers with the engine's conventions.
#include "platform/core/Math.h"

#include <cmath>

namespace platform {

Quat Euler(float x, float y, float z) {
  const Quat qx = glm::angleAxis(x * kDeg2Rad, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(y * kDeg2Rad, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(z * kDeg2Rad, Vec3(0, 0, 1));
  // The rightmost factor applies first. Euler(90, 0, 0) turns +Z to -Y.
  return qy * qx * qz;
}

static float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // fmod keeps the sign, so -90 became 270 above. Values within rounding distance of a full turn
  // become 0, for example 359.99995.
  if (a >= 360.0f - 1e-4f) a = 0.0f;
  return a;
}

Vec3 EulerAngles(Quat q) {
  // R = Ry * Rx * Rz. Row 1 column 2 of R is -sin(x).
  const Mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[col][row].
  const float sx = -m[2][1];
  float x, y, z;
  // Past about 89.2 degrees of pitch, Y and Z turn about nearly the same axis and cannot be told
  // apart, so the other branch puts the whole turn into y and sets z to 0.
  if (std::fabs(sx) < 0.9999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    x = sx > 0 ? kPi / 2 : -kPi / 2;
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat FromToRotation(Vec3 a, Vec3 b) {
  const float la = glm::length(a), lb = glm::length(b);
  // A vector this short has no usable direction, and dividing by its length would blow up.
  if (la < 1e-8f || lb < 1e-8f) return IdentityQuat();
  a /= la;
  b /= lb;
  const float d = glm::dot(a, b);
  if (d > 0.999999f) return IdentityQuat();
  // Opposite directions have no unique turning axis, so a half turn about a perpendicular one is
  // used: X cross a, or Y cross a when a lies along X.
  if (d < -0.999999f) {
    Vec3 axis = glm::cross(Vec3(1, 0, 0), a);
    if (glm::length(axis) < 1e-6f) axis = glm::cross(Vec3(0, 1, 0), a);
    return glm::angleAxis(kPi, glm::normalize(axis));
  }
  return glm::rotation(a, b);
}

Quat LookRotation(Vec3 f, Vec3 up) {
  const float len = glm::length(f);
  if (len < 1e-8f) return IdentityQuat();
  const Vec3 z = f / len;
  const Vec3 upN = glm::length(up) > 1e-8f ? glm::normalize(up) : Vec3(0, 1, 0);
  Vec3 x = glm::cross(upN, z);
  // With f along up the cross product vanishes and gives no X axis.
  if (glm::length(x) < 1e-6f) return FromToRotation(Vec3(0, 0, 1), z);
  x = glm::normalize(x);
  const Vec3 y = glm::cross(z, x);
  Mat3 m;
  // The columns are where the rotation sends X, Y and Z, so +Z ends up on f.
  m[0] = x;
  m[1] = y;
  m[2] = z;
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace platform
