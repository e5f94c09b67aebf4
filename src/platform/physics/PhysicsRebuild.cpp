// Structure: which collider lives in which Bullet object. Pending changes (added, removed, enabled,
// disabled, reparented, rescaled) are applied in Flush; a body is rebuilt as one main object (plain
// or compound shape) plus kinematic satellites for its trigger colliders.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace platform {

// Walks up from the collider's own object, so the nearest body wins. A body without a main object
// is passed over, and null means the collider stands alone as a static one.
BodyRec* PhysicsWorld::Impl::ResolveBody(const Collider& c) const {
  for (const GameObject* o = &c.gameObject(); o; o = o->parent())
    for (auto& comp : o->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->rec_ && rb->rec_->main) return rb->rec_;
  return nullptr;
}

void PhysicsWorld::Impl::MarkRebuild(BodyRec& b) {
  // The flag keeps each body in the list at most once, however many of its colliders change.
  if (b.rebuild) return;
  b.rebuild = true;
  rebuildList.push_back(&b);
}

void PhysicsWorld::Impl::MarkColliderDirty(ColliderRec& c) {
  if (c.dirty) return;
  c.dirty = true;
  dirtyColliders.push_back(&c);
}

// The order matters: bodies first, so that ResolveBody finds their main objects; then colliders,
// which pick a body and mark it; then the rebuilds. A body with ten changed colliders is thus
// rebuilt once.
void PhysicsWorld::Impl::Flush() {
  if (dirtyBodies.empty() && dirtyColliders.empty() && rebuildList.empty()) return;
  // Evaluating a body can mark colliders and so feed the lists again. The cap keeps this from
  // running on without end; anything left over waits for the next flush.
  for (int pass = 0; pass < 8; ++pass) {
    if (dirtyBodies.empty() && dirtyColliders.empty()) break;
    std::vector<BodyRec*> bs;
    // Swapped out first, so marks made during the loop go into a fresh list instead of the one
    // being walked.
    bs.swap(dirtyBodies);
    for (BodyRec* b : bs) {
      b->dirty = false;
      EvaluateBody(*b);
    }
    std::vector<ColliderRec*> cs;
    cs.swap(dirtyColliders);
    for (ColliderRec* c : cs) {
      c->dirty = false;
      touched.push_back(c);
      EvaluateCollider(*c);
    }
  }
  std::vector<BodyRec*> rebuild;
  rebuild.swap(rebuildList);
  for (BodyRec* b : rebuild)
    if (b->rebuild) RebuildBody(*b);
  // Colliders that left physics altogether forget their pairs (there are no exit events).
  for (ColliderRec* c : touched) {
    // Checked only after the rebuilds, which is when a body's colliders get their actor back. A
    // collider that merely changed body therefore keeps its pairs. One listed twice is harmless:
    // the second visit sees no change.
    const bool now = c->actor != nullptr;
    if (c->wasInPhysics && !now) PurgePairs(c);
    c->wasInPhysics = now;
  }
  touched.clear();
}

void PhysicsWorld::Impl::EvaluateBody(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  const bool want = rb.gameObject().activeInHierarchy();
  orderDirty = true;
  if (want && !b.main) {
    Actor* a = NewActor();
    a->owner = &b;
    a->poseObject = &rb.gameObject();
    a->kind = rb.isKinematic() ? ActorKind::Kinematic : ActorKind::Dynamic;
    if (!rb.isKinematic()) {  // velocities set before the body entered physics
      a->body->setLinearVelocity(ToBt(rb.velocity_));
      a->body->setAngularVelocity(ToBt(rb.angularVelocity_));
    }
    b.main = a;
    MarkRebuild(b);
    // Colliders below (down to the next body) may now belong to this body.
    std::vector<GameObject*> stack{&rb.gameObject()};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      for (auto& comp : o->components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->rec_) MarkColliderDirty(*c->rec_);
      for (auto& ch : o->children()) {
        // A child with its own body keeps its subtree, so the walk does not go below it.
        bool ownBody = false;
        for (auto& comp : ch->components())
          if (auto* r = dynamic_cast<Rigidbody*>(comp.get()); r && r->rec_) ownBody = true;
        if (!ownBody) stack.push_back(ch.get());
      }
    }
    MarkJointsDirty(b);
  } else if (!want && b.main) {
    // A copy, because DestroyBodyActors empties the body's list. The colliders are then evaluated
    // afresh and may join a body higher up or become static.
    std::vector<ColliderRec*> mine = b.colliders;
    DestroyBodyActors(b);
    for (ColliderRec* c : mine) MarkColliderDirty(*c);
  }
}

void PhysicsWorld::Impl::EvaluateCollider(ColliderRec& c) {
  const Collider& col = *c.collider;
  const bool want = col.enabled() && col.gameObject().activeInHierarchy();
  BodyRec* target = want ? ResolveBody(col) : nullptr;
  // Always detached first, even when the target is unchanged, so no old actor or list entry
  // survives.
  DetachCollider(c);
  if (!want) return;
  if (target) {
    c.body = target;
    target->colliders.push_back(&c);
    // The collider is only listed here; it gets its actor when the body is rebuilt. A static
    // collider gets one at once.
    MarkRebuild(*target);
  } else {
    RebuildStatic(c);
  }
}

void PhysicsWorld::Impl::DetachCollider(ColliderRec& c) {
  if (c.body) {
    BodyRec& b = *c.body;
    std::erase(b.colliders, &c);
    MarkRebuild(b);
    if (Actor* a = c.actor) {
      if (a->satellite) {
        std::erase(b.satellites, a);
        DestroyActor(a);
      } else {
        // The main object loses a shape: take it out until the body is rebuilt.
        RemoveFromWorld(*a);
        // The object must not keep pointing at a shape that may be freed, so the empty one goes in
        // before the compound is dropped. The rebuild marked above puts the body back.
        a->body->setCollisionShape(emptyShape.get());
        a->compound.reset();
        std::erase(a->colliders, &c);
      }
    }
  } else if (c.actor) {
    // A collider without a body has its static actor to itself, so the actor goes with it.
    DestroyActor(c.actor);
  }
  c.actor = nullptr;
  c.body = nullptr;
}

void PhysicsWorld::Impl::DestroyBodyActors(BodyRec& b) {
  // Constraints refer to the Bullet body, so they go before it does. Their joints are marked to be
  // looked at again.
  for (JointRec* j : b.joints) {
    DestroyConstraint(*j);
    j->dirty = true;
    jointsDirty = true;
  }
  for (Actor* s : b.satellites) DestroyActor(s);
  b.satellites.clear();
  if (b.main) DestroyActor(b.main);
  b.main = nullptr;
  for (ColliderRec* c : b.colliders) {
    c->actor = nullptr;
    c->body = nullptr;
  }
  b.colliders.clear();
  b.rebuild = false;
  // Also taken off the pending list, so a flush does not rebuild a body that has no main object.
  std::erase(rebuildList, &b);
  orderDirty = true;
}

void PhysicsWorld::Impl::RebuildStatic(ColliderRec& c) {
  GameObject& obj = c.collider->gameObject();
  const Pose objPose = TransformPose(obj.transform());
  Pose frame;
  Vec3 scale;
  RelativeFrame(objPose, obj, ShapeCentre(*c.collider), &frame, &scale);
  // The shape is reused unless its geometry changed, it is missing, or the scale differs from the
  // one baked into it.
  if (c.geometryDirty || !c.shape || glm::length(scale - c.bakedScale) > 1e-6f) MakeShape(c, scale);
  // A collider with no usable shape stays without an actor and so out of physics.
  if (!c.shape) return;
  c.frameInBody = frame;
  // Identity, because the actor itself sits at the collider's frame, which is kept in its offset.
  c.frameInActor = Pose{};
  c.objScaleSeen = obj.transform().lossyScale();
  Actor* a = NewActor();
  a->kind = ActorKind::Static;
  a->trigger = c.collider->isTrigger();
  a->colliders = {&c};
  a->poseObject = &obj;
  a->offset = frame;
  a->layer = obj.layer();
  a->body->setCollisionShape(c.shape.get());
  int flags = a->body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (a->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  a->body->setCollisionFlags(flags);
  a->body->setFriction(c.collider->friction());
  a->body->setRestitution(c.collider->bounciness());
  const btTransform t = ToBt(objPose * frame);
  a->body->setCenterOfMassTransform(t);
  a->stamp = obj.transform().WorldStamp();
  c.stamp = a->stamp;
  c.actor = a;
  // Added last, once shape, layer, flags and pose are set, so the world never sees a half-made
  // object.
  AddToWorld(*a);
}

// ---- a body's rebuild ---------------------------------------------------------------------------

void PhysicsWorld::Impl::RebuildBody(BodyRec& b) {
  b.rebuild = false;
  Actor* m = b.main;
  if (!m) return;
  // Saved across the rebuild, so a moving dynamic body keeps its speed when its colliders change.
  const btVector3 v = m->body->getLinearVelocity(), w = m->body->getAngularVelocity();
  StripBody(b);
  const Pose objPose = TransformPose(b.rb->transform());
  std::vector<ColliderRec*> solids, triggers;
  RefreshBodyColliders(b, objPose, &solids, &triggers);
  // The solid colliders make the body; a body of triggers only is one trigger object.
  const std::vector<ColliderRec*>& set = solids.empty() ? triggers : solids;
  // The lower limit on mass also keeps the division in FitMain away from zero.
  const MassProperties props = BodyMassProperties(set, std::max(b.rb->mass(), 1e-7f));
  btCollisionShape* root = BuildMainShape(*m, set, props.principal);
  FitMain(b, set, solids.empty() && !triggers.empty(), props, root, objPose);
  // Must follow FitMain, which sets the trigger flag, inertia and collider list that the settings
  // read.
  ApplyBodySettings(b);
  if (m->kind == ActorKind::Dynamic) {
    m->body->setLinearVelocity(v);
    m->body->setAngularVelocity(w);
  }
  AddToWorld(*m);
  // Without solids the triggers are already in the main object, and satellites would double them.
  if (!solids.empty()) AddSatellites(b, triggers);
  // The principal frame may have moved, and constraint frames are measured from it, so the
  // constraints must be made again.
  MarkJointsDirty(b);
  orderDirty = true;
}

/// Takes the main object out of the world without a shape, and drops the trigger satellites.
void PhysicsWorld::Impl::StripBody(BodyRec& b) {
  Actor& m = *b.main;
  RemoveFromWorld(m);
  for (Actor* s : b.satellites) {
    // Cleared before the satellite is destroyed, so no collider is left pointing at a dead actor.
    for (ColliderRec* c : s->colliders) c->actor = nullptr;
    DestroyActor(s);
  }
  b.satellites.clear();
  m.body->setCollisionShape(emptyShape.get());
  m.compound.reset();
}

/// Each collider's frame in the body (its shape remade when its scale changed); the usable ones
/// split into solids and triggers, each in creation order.
void PhysicsWorld::Impl::RefreshBodyColliders(BodyRec& b, const Pose& objPose, std::vector<ColliderRec*>* solids,
                                              std::vector<ColliderRec*>* triggers) {
  const GameObject& obj = b.rb->gameObject();
  b.hasChildColliders = false;
  for (ColliderRec* c : b.colliders) {
    GameObject& co = c->collider->gameObject();
    Pose frame;
    Vec3 scale;
    RelativeFrame(objPose, co, ShapeCentre(*c->collider), &frame, &scale);
    if (c->geometryDirty || !c->shape || glm::length(scale - c->bakedScale) > 1e-6f) MakeShape(*c, scale);
    c->frameInBody = frame;
    c->stamp = co.transform().WorldStamp();
    c->actor = nullptr;
    if (&co != &obj) b.hasChildColliders = true;
    // A collider without a shape stays listed in the body but takes no part in this rebuild.
    if (!c->shape) continue;
    (c->collider->isTrigger() ? triggers : solids)->push_back(c);
  }
  // A fixed order keeps the result independent of the order of attachment; FitMain takes the
  // material from the first collider.
  const auto bySerial = [](const ColliderRec* x, const ColliderRec* y) { return x->serial < y->serial; };
  std::sort(solids->begin(), solids->end(), bySerial);
  std::sort(triggers->begin(), triggers->end(), bySerial);
}

/// The main object takes the colliders of `set`, its mass frame and shape, at the object's pose.
void PhysicsWorld::Impl::FitMain(BodyRec& b, const std::vector<ColliderRec*>& set, bool trigger,
                                 const MassProperties& props, btCollisionShape* root, const Pose& objPose) {
  Actor& m = *b.main;
  const Transform& t = b.rb->transform();
  m.colliders = set;
  m.trigger = trigger;
  // Bullet puts a body's origin at its centre of mass, so this offset leads from the object's pose
  // to the Bullet body's pose.
  m.offset = props.principal;
  m.layer = b.rb->gameObject().layer();
  m.stamp = t.WorldStamp();
  b.principal = props.principal;
  // Kept per unit of mass; ApplyBodySettings multiplies it by the current mass, so a new mass
  // needs no rebuild.
  b.inertia = props.inertia / props.mass;
  b.objScaleSeen = t.lossyScale();
  m.body->setCollisionShape(root);
  for (ColliderRec* c : set) c->actor = &m;
  // One Bullet object has one friction and one restitution, so the first collider decides for all.
  // A body without colliders gets 0.6 and 0.
  const ColliderRec* first = set.empty() ? nullptr : set[0];
  m.body->setFriction(first ? first->collider->friction() : 0.6f);
  m.body->setRestitution(first ? first->collider->bounciness() : 0.0f);
  m.body->setCenterOfMassTransform(ToBt(objPose * props.principal));
}

/// One kinematic trigger object per trigger collider of a body that has solid ones; each follows
/// the main object at its offset.
void PhysicsWorld::Impl::AddSatellites(BodyRec& b, const std::vector<ColliderRec*>& triggers) {
  const btTransform mainT = b.main->body->getWorldTransform();
  for (ColliderRec* t : triggers) {
    Actor* s = NewActor();
    s->satellite = true;
    s->owner = &b;
    s->kind = ActorKind::Kinematic;
    s->trigger = true;
    s->colliders = {t};
    // Relative to the main Bullet object, not the game object: undoing the principal frame first
    // makes mainT times this offset land on the collider's own frame.
    s->offset = b.principal.Inverse() * t->frameInBody;
    s->layer = t->collider->gameObject().layer();
    s->body->setCollisionShape(t->shape.get());
    s->body->setCollisionFlags(s->body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT |
                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
    s->body->setCenterOfMassTransform(mainT * ToBt(s->offset));
    t->frameInActor = Pose{};
    t->actor = s;
    b.satellites.push_back(s);
    AddToWorld(*s);
  }
}

// ---- body settings --------------------------------------------------------------------------------

void PhysicsWorld::Impl::ApplyBodySettings(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  Actor& m = *b.main;
  btRigidBody* body = m.body.get();
  const ActorKind kind = rb.isKinematic() ? ActorKind::Kinematic : ActorKind::Dynamic;
  m.kind = kind;
  // Both flags are cleared before being set again, so a change of kind or trigger state leaves
  // nothing behind.
  int flags =
      body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (kind == ActorKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (m.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  body->setCollisionFlags(flags);
  if (kind == ActorKind::Kinematic) {
    // Zero mass means forces and contacts cannot move the body; sleeping is disabled as well, so
    // it keeps following its object.
    body->setMassProps(0, btVector3(0, 0, 0));
    body->setLinearFactor(btVector3(1, 1, 1));
    body->setAngularFactor(btVector3(1, 1, 1));
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    const float mass = std::max(rb.mass(), 1e-7f);
    body->setMassProps(mass, ToBt(b.inertia * mass));
    const uint32_t c = uint32_t(rb.constraints());
    // A frozen axis gets factor 0, a free one 1: freezing only position Y gives a linear factor of
    // (1,0,1).
    auto on = [c](RigidbodyConstraints f) { return (c & uint32_t(f)) ? 0.0f : 1.0f; };
    body->setLinearFactor(btVector3(on(RigidbodyConstraints::FreezePositionX),
                                    on(RigidbodyConstraints::FreezePositionY),
                                    on(RigidbodyConstraints::FreezePositionZ)));
    body->setAngularFactor(btVector3(on(RigidbodyConstraints::FreezeRotationX),
                                     on(RigidbodyConstraints::FreezeRotationY),
                                     on(RigidbodyConstraints::FreezeRotationZ)));
    // Undoes only what the kinematic case set; a body asleep for other reasons is not woken by a
    // change of settings.
    if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
    body->setDeactivationTime(0);
  }
  body->updateInertiaTensor();
  if (kind == ActorKind::Dynamic && rb.useGravity()) {
    // The flag stops Bullet from giving the body the world's gravity when it is added, so a body
    // without gravity keeps its zero.
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(ToBt(gravity));
  } else {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  body->setDamping(0, 0);  // the engine damps (v *= 1 - drag·dt) in the pre-tick
  // Continuous collision: Bullet's swept clamping needs one convex shape (notes §10); the engine's
  // own sweep (triggers) works with any.
  b.ccd = rb.collisionDetectionMode() == CollisionDetectionMode::Continuous && kind == ActorKind::Dynamic &&
          !m.colliders.empty();
  b.ccdRadius = 0;
  if (b.ccd) {
    float r = 1e30f;
    // The smallest collider sets the radius, since it would tunnel first: 0.5 and 0.2 give 0.2,
    // hence a motion threshold of 0.2 and a swept sphere of 0.18 below.
    for (ColliderRec* c : m.colliders) r = std::min(r, c->radiusMin);
    b.ccdRadius = r;
  }
  if (b.ccd && !m.compound && !m.trigger) {
    body->setCcdMotionThreshold(b.ccdRadius);
    body->setCcdSweptSphereRadius(0.9f * b.ccdRadius);
  } else {
    body->setCcdMotionThreshold(0);
    body->setCcdSweptSphereRadius(0);
  }
}

// For a body's main actor, whose owner must be set. It is taken out of the world around the
// change, so that it is entered again under its new flags, and only if it was in before.
void PhysicsWorld::Impl::SetKind(Actor& a, ActorKind kind) {
  BodyRec& b = *a.owner;
  btRigidBody* body = a.body.get();
  const bool wasIn = a.inWorld;
  RemoveFromWorld(a);
  if (kind == ActorKind::Kinematic) {
    ApplyBodySettings(b);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    // Bullet derives a kinematic body's velocity from the step between this transform and the
    // current one; making them equal avoids a false speed at the switch.
    body->setInterpolationWorldTransform(body->getWorldTransform());
  } else {
    const btVector3 v = body->getLinearVelocity(), w = body->getAngularVelocity();  // of the last kinematic move
    ApplyBodySettings(b);
    body->forceActivationState(ACTIVE_TAG);
    body->setDeactivationTime(0);
    // Speed along frozen axes is dropped: (2,3,0) with factor (1,0,1) becomes (2,0,0).
    body->setLinearVelocity(v * body->getLinearFactor());
    body->setAngularVelocity(w * body->getAngularFactor());
  }
  if (wasIn) AddToWorld(a);
  body->clearForces();
  // Whether a joint has a constraint depends on one of its bodies being dynamic, so a change of
  // kind can create or remove it.
  MarkJointsDirty(b);
  orderDirty = true;
}

}  // namespace platform
