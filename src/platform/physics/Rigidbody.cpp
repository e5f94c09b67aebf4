// Rigidbody: settings, velocities, forces, explosions and sleep, forwarded to its Bullet body.
#include <btBulletDynamicsCommon.h>

#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace platform {
namespace {
/// The Bullet body of a live (main object created) Rigidbody, or nullptr.
btRigidBody* Live(const BodyRec* r) { return r && r->main ? r->main->body.get() : nullptr; }
// Bits 2, 4 and 8 freeze x, y and z. The rotation flags sit three bits higher, so the shift maps
// them onto the same tests: 16 >> 3 is 2, which zeroes x.
Vec3 Mask(Vec3 v, RigidbodyConstraints c, bool rotation) {
  const uint32_t f = uint32_t(c) >> (rotation ? 3 : 0);
  return Vec3((f & 2) ? 0 : v.x, (f & 4) ? 0 : v.y, (f & 8) ? 0 : v.z);
}
}  // namespace

// physics_ is already null after OnDetached or after the world's teardown, so the record is
// unregistered only once.
Rigidbody::~Rigidbody() {
  if (physics_) physics_->Unregister(*this);
}

void Rigidbody::OnAttached() {
  physics_ = &world().Get<PhysicsWorld>();
  physics_->Register(*this);
}
void Rigidbody::OnActiveChanged() {
  if (physics_) physics_->MarkDirty(*this);
}
// A move in the hierarchy can change which colliders belong to this body, so its structure is
// rebuilt at the next flush.
void Rigidbody::OnHierarchyChanged() {
  if (physics_) physics_->MarkDirty(*this);
}
void Rigidbody::OnDetached() {
  if (physics_) physics_->Unregister(*this);
  physics_ = nullptr;
}

void Rigidbody::SetMass(float m) {
  // The lower bound keeps the inverse mass finite: SetMass(0) stores 1e-7.
  mass_ = std::max(m, 1e-7f);
  if (physics_) physics_->BodySettingsChanged(*this);
}
// A negative drag would speed the body up: with the factor 1 - drag·dt, -1 at a dt of 0.02 would
// give 1.02 per step.
void Rigidbody::SetDrag(float d) { drag_ = std::max(0.0f, d); }
void Rigidbody::SetAngularDrag(float d) { angularDrag_ = std::max(0.0f, d); }
void Rigidbody::SetUseGravity(bool on) {
  // Setting the same value again returns here, which also avoids waking a sleeping body through
  // BodySettingsChanged.
  if (useGravity_ == on) return;
  useGravity_ = on;
  if (physics_) physics_->BodySettingsChanged(*this);
}
void Rigidbody::SetKinematic(bool on) {
  if (isKinematic_ == on) return;
  isKinematic_ = on;
  if (physics_) physics_->BodySettingsChanged(*this);
}
void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  constraints_ = c;
  // Speed already present along a newly frozen axis is removed, both in the stored values and in
  // the live body. Otherwise the body would carry it on into the frozen axis.
  velocity_ = Mask(velocity_, c, false);
  angularVelocity_ = Mask(angularVelocity_, c, true);
  if (btRigidBody* b = Live(rec_); b && !isKinematic_) {
    b->setLinearVelocity(ToBt(Mask(ToVec(b->getLinearVelocity()), c, false)));
    b->setAngularVelocity(ToBt(Mask(ToVec(b->getAngularVelocity()), c, true)));
  }
  if (physics_) physics_->BodySettingsChanged(*this);
}
void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode m) {
  if (ccdMode_ == m) return;
  ccdMode_ = m;
  if (physics_) physics_->BodySettingsChanged(*this);
}
// Only stored: the current spin is not cut here, and SetAngularVelocity applies the limit when it
// is next called.
void Rigidbody::SetMaxAngularVelocity(float w) { maxAngularVelocity_ = std::max(0.0f, w); }

Vec3 Rigidbody::velocity() const {
  // Once the Bullet body exists it holds the true velocity; the stored member answers only before
  // that.
  if (btRigidBody* b = Live(rec_)) return ToVec(b->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
  v = Mask(v, constraints_, false);
  // Stored even when no body exists yet or the body is kinematic; only a live dynamic body
  // receives it at once.
  velocity_ = v;
  if (isKinematic_) return;
  if (btRigidBody* b = Live(rec_)) {
    b->setLinearVelocity(ToBt(v));
    b->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = Live(rec_)) return ToVec(b->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
  w = Mask(w, constraints_, true);
  // Scales the whole vector so the axis of spin is kept: with a limit of 7, (0, 14, 0) becomes (0,
  // 7, 0). The limit is never negative, so the length divided by is above zero. Masking comes
  // first, so frozen axes do not use up the limit.
  if (glm::length(w) > maxAngularVelocity_) w *= maxAngularVelocity_ / glm::length(w);
  angularVelocity_ = w;
  if (isKinematic_) return;
  if (btRigidBody* b = Live(rec_)) {
    b->setAngularVelocity(ToBt(w));
    b->activate(true);
  }
}

Vec3 Rigidbody::GetPointVelocity(Vec3 p) const {
  return velocity() + glm::cross(angularVelocity(), p - worldCenterOfMass());
}

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
  if (isKinematic_) return;
  // Each mode has its own sum, because mass is not applied here. Repeated calls add up until a
  // step consumes them.
  switch (mode) {
    case ForceMode::Force: pending_.force += f; break;
    case ForceMode::Acceleration: pending_.accel += f; break;
    case ForceMode::Impulse: pending_.impulse += f; break;
    case ForceMode::VelocityChange: pending_.velChange += f; break;
  }
  pending_.any = true;
  if (physics_) physics_->QueueForces(*this);
  // The force acts only in the next step, and a body still asleep then would not be simulated.
  if (btRigidBody* b = Live(rec_)) b->activate(true);
}

void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
  if (isKinematic_) return;
  switch (mode) {
    case ForceMode::Force: pending_.torque += t; break;
    case ForceMode::Acceleration: pending_.angAccel += t; break;
    case ForceMode::Impulse: pending_.angImpulse += t; break;
    case ForceMode::VelocityChange: pending_.angVelChange += t; break;
  }
  pending_.any = true;
  if (physics_) physics_->QueueForces(*this);
  if (btRigidBody* b = Live(rec_)) b->activate(true);
}

void Rigidbody::AddForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
  AddForce(f, mode);
  // Passing the same mode keeps force and torque in matching units. A force (0, 10, 0) applied one
  // unit along x from the centre of mass adds the torque (0, 0, 10).
  AddTorque(glm::cross(p - worldCenterOfMass(), f), mode);
}

void Rigidbody::AddExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier, ForceMode mode) {
  if (isKinematic_) return;
  const Vec3 com = worldCenterOfMass();  // (also brings a body built this frame into physics)
  // The point of the body's colliders closest to the centre (solid ones; triggers when it has none).
  Vec3 p = com;
  if (rec_ && !rec_->colliders.empty()) {
    bool anySolid = false;
    // Looks at all colliders first, because a trigger counts only when the body has no solid
    // collider at all.
    for (const ColliderRec* c : rec_->colliders) anySolid |= !c->collider->isTrigger();
    float best = 1e30f;
    for (const ColliderRec* c : rec_->colliders) {
      if (anySolid && c->collider->isTrigger()) continue;
      const Vec3 q = c->collider->ClosestPoint(centre);
      const float d = glm::length(q - centre);
      if (d < best) {
        best = d;
        p = q;
      }
    }
    if (best <= 0) p = com;  // the centre lies inside: push at the centre of mass
  }
  // Measured again from p rather than taken from best: when the centre lies inside a collider, p
  // has become the centre of mass, and the falloff uses the distance to that.
  const float d = glm::length(p - centre);
  if (radius > 0 && d > radius) return;
  // Falls off linearly to zero at the radius: force 100, radius 5 and distance 2 give 60. A radius
  // of zero or less means no limit and no falloff.
  const float magnitude = radius > 0 ? force * (1 - d / radius) : force;
  // Lowering the source tilts the push upwards without changing its strength: with the centre at
  // the origin, p at (2, 0, 0) and a modifier of 2, the direction is (2, 2, 0), 45 degrees up.
  Vec3 dir = p - (centre - Vec3(0, upwardsModifier, 0));
  // When p coincides with the lowered source there is no direction to normalize. The line from the
  // centre to the centre of mass is tried next, then straight up.
  if (glm::length(dir) < 1e-9f) dir = com - centre;
  dir = glm::length(dir) < 1e-9f ? Vec3(0, 1, 0) : glm::normalize(dir);
  AddForceAtPosition(dir * magnitude, p, mode);
}

void Rigidbody::Sleep() {
  btRigidBody* b = Live(rec_);
  if (!b || isKinematic_) return;
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  // The forced variant sets the state even on a body whose deactivation is disabled, where
  // setActivationState would be ignored.
  b->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (btRigidBody* b = Live(rec_); b && !isKinematic_) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* b = Live(rec_);
  if (!b || isKinematic_ || !rec_->main->inWorld) return false;
  return !b->isActive();
}

Vec3 Rigidbody::position() const {
  // Bullet's body frame sits at the centre of mass along the principal axes, so the inverse of
  // principal leads back to the object. With an offset of (0, 1, 0) and no rotation, a body at (0,
  // 5, 0) gives (0, 4, 0).
  if (rec_ && rec_->main && rec_->main->inWorld)
    return (ToPose(rec_->main->body->getWorldTransform()) * rec_->principal.Inverse()).p;
  return transform().position();
}

Quat Rigidbody::rotation() const {
  if (rec_ && rec_->main && rec_->main->inWorld)
    return (ToPose(rec_->main->body->getWorldTransform()) * rec_->principal.Inverse()).q;
  return transform().rotation();
}

// Writes only the transform, so position() can still give the old pose until physics takes up the
// move.
void Rigidbody::MovePosition(Vec3 p) { transform().SetPosition(p); }
void Rigidbody::MoveRotation(Quat q) { transform().SetRotation(q); }

// Does not flush, unlike worldCenterOfMass, so pending collider changes are not yet included.
Vec3 Rigidbody::centerOfMass() const { return rec_ ? rec_->principal.p : Vec3(0); }

Vec3 Rigidbody::worldCenterOfMass() const {
  if (physics_) physics_->SyncStructure();  // a body built this frame: know its colliders first
  if (rec_ && rec_->main && rec_->main->inWorld) return ToVec(rec_->main->body->getCenterOfMassPosition());
  // Used while the body is outside the Bullet world: the local offset is rotated and moved by the
  // transform, without scale.
  return transform().position() + transform().rotation() * centerOfMass();
}

// The record keeps inertia per unit of mass, so a new mass only scales it. Without a record the
// answer is that of a solid unit cube, m·(1 + 1)/12 = m/6.
Vec3 Rigidbody::inertiaTensor() const { return rec_ ? rec_->inertia * mass_ : Vec3(mass_ / 6.0f); }
Quat Rigidbody::inertiaTensorRotation() const { return rec_ ? rec_->principal.q : IdentityQuat(); }

}  // namespace platform
