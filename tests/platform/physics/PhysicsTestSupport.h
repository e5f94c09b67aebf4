// Test helpers for physics: a world stepping one fixed step per frame and a behaviour that records
// the contact and trigger events it receives (asserting "enter once" as it records).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace physics_tests {

using namespace platform;

/// A world made current, with a fixed step of `dt`; Step(n) runs n frames of exactly one step.
struct PhysicsFixture {
  World w;
  explicit PhysicsFixture(float dt = 0.02f) {
    w.MakeCurrent();
    w.time().fixedDeltaTime = dt;
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) w.Frame(double(w.time().fixedDeltaTime));
  }
  PhysicsWorld& physics() { return w.Get<PhysicsWorld>(); }
};

struct RecordedContact {
  std::string other;
  Vec3 relativeVelocity;
  std::vector<ContactPoint> contacts;
  Rigidbody* otherBody;
  GameObject* otherObject;
  uint64_t frame;
};

/// Records events; a second enter for the same other collider (without an intervening call of
/// AllowRepeat) fails the test.
struct Recorder : Behaviour {
  std::vector<std::string> triggers;
  std::vector<RecordedContact> contacts;
  std::vector<std::string> order;  // "T:name" / "C:name" in delivery order
  bool strictOnce = true;
  /// Also appends "object:T:other" / "object:C:other" here (outlives destroyed recorders).
  std::vector<std::string>* sink = nullptr;
  void OnTriggerEnter(Collider& other) override {
    if (sink) sink->push_back(gameObject().name() + ":T:" + other.gameObject().name());
    const std::string n = other.gameObject().name();
    if (strictOnce) {
      for (auto& t : triggers) { EXPECT_NE(t, n) << gameObject().name() << " entered trigger pair twice"; }
    }
    triggers.push_back(n);
    order.push_back("T:" + n);
  }
  void OnCollisionEnter(const Collision& c) override {
    const std::string n = c.collider->gameObject().name();
    if (sink) sink->push_back(gameObject().name() + ":C:" + n);
    if (strictOnce) {
      for (auto& k : contacts) { EXPECT_NE(k.other, n) << gameObject().name() << " entered contact twice"; }
    }
    contacts.push_back({n, c.relativeVelocity, c.contacts, c.rigidbody, c.gameObject, Time::frameCount()});
    order.push_back("C:" + n);
  }
};

inline void ExpectNear(Vec3 a, Vec3 b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace physics_tests
