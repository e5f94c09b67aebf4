// Joints: registration with the physics module; the constraints themselves are built there.
#include "platform/physics/PhysicsInternal.h"

namespace platform {

Joint::~Joint() {
  if (physics_) physics_->Unregister(*this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
  connected_ = body;
  // Remembers that a body was named, so a handle that later reads null because the body was
  // destroyed can be told apart from a joint tied to the fixed world.
  hadConnected_ = body != nullptr;
  Refit();
}
void Joint::SetAnchor(Vec3 a) {
  anchor_ = a;
  Refit();
}
void Joint::SetAxis(Vec3 a) {
  axis_ = a;
  Refit();
}
void Joint::SetEnableCollision(bool on) {
  enableCollision_ = on;
  Changed();
}

bool Joint::active() const { return rec_ && rec_->constraint; }

void Joint::Changed() {
  if (physics_) physics_->MarkDirty(*this);
}
void Joint::Refit() {
  // Before registration there is no record to flag, and nothing is lost, since a new JointRec
  // starts with refit set.
  if (rec_) rec_->refit = true;
  Changed();
}

void Joint::OnAttached() {
  physics_ = &world().Get<PhysicsWorld>();
  physics_->Register(*this);
}
void Joint::OnEnabledChanged() { Changed(); }
void Joint::OnActiveChanged() { Changed(); }
void Joint::OnDetached() {
  if (physics_) physics_->Unregister(*this);
  physics_ = nullptr;
}

}  // namespace platform
