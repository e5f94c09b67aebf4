// Math types and the engine's rotation conventions (left-handed world, +Y up, +Z forward).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};

/// Identity rotation.
inline Quat IdentityQuat() { return Quat(1, 0, 0, 0); }

/// Rotation from Euler angles in degrees: q = qY(y) * qX(x) * qZ(z) (Z first, then X, then Y,
/// about fixed axes).
Quat Euler(float x, float y, float z);
inline Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }

/// Euler angles in degrees (each in [0, 360)) of a rotation, inverse of Euler().
Vec3 EulerAngles(Quat q);

/// Look rotation with up = +Y: Z = normalize(f), X = normalize(up x Z), Y = Z x X.
/// A zero f gives the identity; f parallel to up gives the shortest arc from +Z to f.
Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

/// Shortest-arc rotation turning direction a onto direction b.
Quat FromToRotation(Vec3 a, Vec3 b);

inline Vec3 Rotate(Quat q, Vec3 v) { return q * v; }

}  // namespace platform
