// Small physics scenes shared by the physics tests and the physics benchmark: boxes, balls, a
// ragdoll built from one bone table, and the busy level of the benchmark.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace physics_scenarios {

using namespace platform;

inline GameObject& Box(World& w, Vec3 pos, Vec3 size, const std::string& name = "box", bool trigger = false,
                       Quat rot = Quat(1, 0, 0, 0)) {
  GameObject& o = w.CreateObject(name);
  o.transform().SetLocalPose(pos, rot);
  o.AddComponent<BoxCollider>(Vec3(0), size).SetTrigger(trigger);
  return o;
}

inline Rigidbody& AddBody(GameObject& o, float mass = 1, bool gravity = true, bool kinematic = false) {
  auto& rb = o.AddComponent<Rigidbody>();
  rb.SetMass(mass);
  rb.SetUseGravity(gravity);
  rb.SetKinematic(kinematic);
  return rb;
}

inline GameObject& Ball(World& w, Vec3 pos, float radius, const std::string& name = "ball", bool trigger = false) {
  GameObject& o = w.CreateObject(name);
  o.transform().SetLocalPosition(pos);
  o.AddComponent<SphereCollider>(Vec3(0), radius).SetTrigger(trigger);
  return o;
}

// ---- ragdoll ------------------------------------------------------------------------------------

enum class BoneShape { Capsule, Sphere };
enum class BoneJoint { None, Hinge, Character };

/// One part of the ragdoll: placed relative to its parent part (T-pose, feet at y = 0).
struct Bone {
  const char* name;
  int parent;          // index in the table, -1 for the pelvis
  Vec3 localPosition;  // of the joint pivot, relative to the parent part
  BoneShape shape;
  float radius;
  float height;   // capsule length, caps included
  int direction;  // capsule axis
  Vec3 centre;    // collider centre relative to the part
  float mass;
  BoneJoint joint;
  Vec3 axis;  // hinge axis / twist axis
  Vec3 swingAxis;
  float low, high;       // hinge limits / twist limits (degrees)
  float swing1, swing2;  // character swing limits (degrees)
};

// 11 parts, 59 kg (after PHYSICS_NOTES.md §9): capsules and a sphere, 4 hinges and 6 cone joints.
inline const std::vector<Bone>& RagdollBones() {
  // clang-format off
  static const std::vector<Bone> bones = {
      {"pelvis", -1, {0, 1.0f, 0}, BoneShape::Capsule, 0.15f, 0.5f, 0, {0, 0, 0}, 12, BoneJoint::None, {}, {}, 0, 0, 0, 0},
      {"chest", 0, {0, 0.15f, 0}, BoneShape::Capsule, 0.15f, 0.5f, 1, {0, 0.25f, 0}, 12, BoneJoint::Hinge, {1, 0, 0}, {}, -45, 90, 0, 0},
      {"head", 1, {0, 0.5f, 0}, BoneShape::Sphere, 0.11f, 0, 1, {0, 0.12f, 0}, 5, BoneJoint::Character, {0, 1, 0}, {1, 0, 0}, -45, 45, 45, 45},
      {"upperArmL", 1, {-0.2f, 0.4f, 0}, BoneShape::Capsule, 0.05f, 0.33f, 0, {-0.165f, 0, 0}, 2.5f, BoneJoint::Character, {-1, 0, 0}, {0, 0, 1}, -20, 20, 90, 90},
      {"lowerArmL", 3, {-0.33f, 0, 0}, BoneShape::Capsule, 0.04f, 0.3f, 0, {-0.15f, 0, 0}, 1.5f, BoneJoint::Hinge, {0, 1, 0}, {}, -90, 0, 0, 0},
      {"upperArmR", 1, {0.2f, 0.4f, 0}, BoneShape::Capsule, 0.05f, 0.33f, 0, {0.165f, 0, 0}, 2.5f, BoneJoint::Character, {1, 0, 0}, {0, 0, 1}, -20, 20, 90, 90},
      {"lowerArmR", 5, {0.33f, 0, 0}, BoneShape::Capsule, 0.04f, 0.3f, 0, {0.15f, 0, 0}, 1.5f, BoneJoint::Hinge, {0, 1, 0}, {}, 0, 90, 0, 0},
      {"upperLegL", 0, {-0.1f, -0.05f, 0}, BoneShape::Capsule, 0.07f, 0.45f, 1, {0, -0.225f, 0}, 6, BoneJoint::Character, {0, -1, 0}, {1, 0, 0}, -10, 10, 45, 30},
      {"lowerLegL", 7, {0, -0.45f, 0}, BoneShape::Capsule, 0.06f, 0.45f, 1, {0, -0.225f, 0}, 4, BoneJoint::Hinge, {1, 0, 0}, {}, 0, 90, 0, 0},
      {"upperLegR", 0, {0.1f, -0.05f, 0}, BoneShape::Capsule, 0.07f, 0.45f, 1, {0, -0.225f, 0}, 6, BoneJoint::Character, {0, -1, 0}, {1, 0, 0}, -10, 10, 45, 30},
      {"lowerLegR", 9, {0, -0.45f, 0}, BoneShape::Capsule, 0.06f, 0.45f, 1, {0, -0.225f, 0}, 4, BoneJoint::Hinge, {1, 0, 0}, {}, 0, 90, 0, 0},
  };
  // clang-format on
  return bones;
}

struct Ragdoll {
  GameObject* root = nullptr;
  std::vector<GameObject*> parts;
  std::vector<Rigidbody*> bodies;
  std::vector<Collider*> colliders;
  std::vector<Joint*> joints;
};

/// The ragdoll as a hierarchy of parts under an empty root at `feet`, every part on `layer`.
inline Ragdoll BuildRagdoll(World& w, Vec3 feet, bool kinematic = true, int layer = 12) {
  Ragdoll r;
  r.root = &w.CreateObject("ragdoll");
  r.root->transform().SetLocalPosition(feet);
  const auto& bones = RagdollBones();
  for (const Bone& b : bones) {
    GameObject* parent = b.parent < 0 ? r.root : r.parts[size_t(b.parent)];
    GameObject& o = w.CreateObject(b.name, parent);
    o.SetLayer(layer);
    o.transform().SetLocalPosition(b.localPosition);
    auto& rb = AddBody(o, b.mass, true, kinematic);
    Collider* c = nullptr;
    if (b.shape == BoneShape::Capsule)
      c = &o.AddComponent<CapsuleCollider>(b.centre, b.radius, b.height, b.direction);
    else
      c = &o.AddComponent<SphereCollider>(b.centre, b.radius);
    if (b.joint == BoneJoint::Hinge) {
      auto& j = o.AddComponent<HingeJoint>();
      j.SetAxis(b.axis);
      j.SetUseLimits(true);
      j.SetLimits({b.low, b.high});
      j.SetConnectedBody(r.bodies[size_t(b.parent)]);
      r.joints.push_back(&j);
    } else if (b.joint == BoneJoint::Character) {
      auto& j = o.AddComponent<CharacterJoint>();
      j.SetAxis(b.axis);
      j.SetSwingAxis(b.swingAxis);
      j.SetTwistLimits(b.low, b.high);
      j.SetSwingLimits(b.swing1, b.swing2);
      j.SetConnectedBody(r.bodies[size_t(b.parent)]);
      r.joints.push_back(&j);
    }
    r.parts.push_back(&o);
    r.bodies.push_back(&rb);
    r.colliders.push_back(c);
  }
  return r;
}

/// The pose an animated (kinematic) ragdoll takes at time t: walking along +Z at 1.5 units/s with
/// swinging limbs. Applied to the part transforms; shared by the engine and raw-Bullet benchmark.
inline Quat RagdollSwing(size_t part, double t) {
  const float s = float(std::sin(t * 4.0 + double(part)));
  // clang-format off
  switch (part) {
    case 3: case 5: return glm::angleAxis(0.5f * s, Vec3(0, 0, 1));
    case 4: case 6: return glm::angleAxis(0.4f * s, Vec3(0, 1, 0));
    case 7: case 9: return glm::angleAxis(0.4f * s, Vec3(1, 0, 0));
    case 8: case 10: return glm::angleAxis(0.3f * (s + 1), Vec3(1, 0, 0));
    default: return Quat(1, 0, 0, 0);
  }
  // clang-format on
}

}  // namespace physics_scenarios
