// Game objects, their components and the transform hierarchy.
#include "platform/core/GameObject.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/core/Behaviour.h"
#include "platform/core/World.h"

namespace platform {

// ---- Component ----------------------------------------------------------------------------

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }

// Setting the current value again does nothing, so the hook runs only on a real change, and it
// already sees the new flag.
void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  OnEnabledChanged();
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

// ---- tags -------------------------------------------------------------------------------------

TagId InternTag(std::string_view tag) {
  // The transparent hash, with std::equal_to<>, lets find take a string_view without building a
  // std::string for each lookup.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Seeded with id 0 so that the default TagId equals the interned "Untagged".
  static std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> ids{{std::string(kUntagged), 0}};
  if (auto it = ids.find(tag); it != ids.end()) return TagId{it->second};
  // Entries are never removed, so the size before insertion is an unused id: the first new tag
  // gets 1, the next 2.
  const uint32_t id = uint32_t(ids.size());
  ids.emplace(std::string(tag), id);
  return TagId{id};
}

// ---- GameObject ---------------------------------------------------------------------------

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  // Under an inactive ancestor this object is inactive before and after the call, so only its own
  // flag changes and no hook, wake or routine stop follows.
  const bool parentActive = !parent_ || parent_->activeInHierarchy();
  activeSelf_ = on;
  if (!parentActive) return;  // hierarchy state unchanged
  NotifyActiveChanged();
  // On deactivation the search below must include inactive objects: the flag is already off, so a
  // search for active ones would return nothing at this object.
  if (on) {
    if (!world_->building()) world_->WakeObjectTree(*this);
  } else {
    // Routines of deactivated objects stop.
    for (Behaviour* b : GetComponentsInChildren<Behaviour>(true)) world_->StopRoutines(*b);
  }
}

void GameObject::NotifyActiveChanged() {
  // Components of this subtree whose own hierarchy state follows this object.
  for (auto& c : components_) {
    // The world is told before the component's own hook runs, and parents are handled before their
    // children.
    world_->SyncListed(*c);
    c->OnActiveChanged();
  }
  // A child switched off by its own flag was inactive before and stays so, and the same holds for
  // everything below it.
  for (auto& ch : children_)
    if (ch->activeSelf_) ch->NotifyActiveChanged();
}

// Visits the whole subtree, inactive objects included, because a new parent changes the ancestors
// of every descendant.
void GameObject::NotifyHierarchyChanged() {
  for (auto& c : components_) c->OnHierarchyChanged();
  for (auto& ch : children_) ch->NotifyHierarchyChanged();
}

void GameObject::SetLayerRecursively(int l) {
  layer_ = l;
  for (auto& ch : children_) ch->SetLayerRecursively(l);
}

GameObject& GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

// Tests each child, then that child's descendants, then the next sibling. This object's own name
// is not tested.
GameObject* GameObject::FindChild(std::string_view n) const {
  for (auto& ch : children_) {
    if (ch->name_ == n) return ch.get();
    if (auto* f = ch->FindChild(n)) return f;
  }
  return nullptr;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component& ref = *c;
  // Must be set before registration and OnAttached, since gameObject(), transform() and world()
  // all go through this pointer.
  ref.object_ = this;
  components_.push_back(std::move(c));
  world_->RegisterComponent(ref);
  ref.OnAttached();
  // Comes last, so OnAttached has run before the tree is woken. Nothing is woken while the world
  // is building or the object is inactive.
  if (auto* b = dynamic_cast<Behaviour*>(&ref); b && !world_->building() && activeInHierarchy())
    world_->WakeObjectTree(*this);
}

// ---- Transform ----------------------------------------------------------------------------

void Transform::Touch() { stamp_ = owner_->world().NextStamp(); }

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  Touch();
}
// Kept at unit length, which the matrix conversion and the products in rotation() rely on.
void Transform::SetLocalRotation(Quat q) {
  localRotation_ = glm::normalize(q);
  Touch();
}
void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  Touch();
}
void Transform::SetLocalPose(Vec3 p, Quat q) {
  localPosition_ = p;
  localRotation_ = glm::normalize(q);
  Touch();
}

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }

// The cached matrix is valid while the newest stamp on the path to the root is unchanged, so
// moving an ancestor invalidates it without visiting descendants. A stamp of 0 means nothing on
// the path was ever touched; then the matrix is computed on each call.
Mat4 Transform::localToWorld() const {
  const uint64_t s = WorldStamp();
  if (s != 0 && s == worldCacheStamp_) return worldCache_;
  // Scale applies first, then rotation, then translation: with position (1,0,0), no rotation and
  // scale 2, the point (1,0,0) lands at (3,0,0).
  Mat4 local =
      glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1.0f), localScale_);
  if (const Transform* p = parent()) local = p->localToWorld() * local;
  worldCache_ = local;
  worldCacheStamp_ = s;
  return local;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

// Needs only the parent's matrix, as the object's own rotation and scale do not move its origin.
Vec3 Transform::position() const {
  if (const Transform* p = parent()) return p->TransformPoint(localPosition_);
  return localPosition_;
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  if (!p) return localRotation_;
  const uint64_t s = WorldStamp();
  // Has its own stamp because the matrix and the rotation are computed on separate calls; either
  // cache can be current while the other is stale.
  if (s != 0 && s == rotationCacheStamp_) return rotationCache_;
  rotationCache_ = glm::normalize(p->rotation() * localRotation_);
  rotationCacheStamp_ = s;
  return rotationCache_;
}

// A plain per-axis product that ignores rotations in between: a parent scale of 2 and a local
// scale of 3 give 6.
Vec3 Transform::lossyScale() const {
  if (const Transform* p = parent()) return p->lossyScale() * localScale_;
  return localScale_;
}

Vec3 Transform::TransformPoint(Vec3 pt) const { return Vec3(localToWorld() * Vec4(pt, 1.0f)); }
Vec3 Transform::InverseTransformPoint(Vec3 pt) const { return Vec3(worldToLocal() * Vec4(pt, 1.0f)); }

// The world point is stored in the parent's space, so the parent's pose must be final before this
// call.
void Transform::SetPosition(Vec3 p) {
  if (const Transform* par = parent())
    localPosition_ = par->InverseTransformPoint(p);
  else
    localPosition_ = p;
  Touch();
}

void Transform::SetRotation(Quat q) {
  if (const Transform* par = parent())
    localRotation_ = glm::normalize(glm::inverse(par->rotation()) * q);
  else
    localRotation_ = glm::normalize(q);
  Touch();
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  SetPosition(p);
  SetRotation(q);
}

void Transform::SetForward(Vec3 f) { SetRotation(LookRotation(f, Vec3(0, 1, 0))); }

// The angles are in degrees. Self multiplies on the right, turning about the object's own axes;
// otherwise the turn goes on the left, about the world axes.
void Transform::Rotate(Vec3 e, Space space) {
  const Quat q = Euler(e);
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

// In Self space the offset is rotated but not scaled, so (0,0,1) moves one world unit along the
// object's forward axis even under a scaled parent.
void Transform::Translate(Vec3 v, Space space) {
  SetPosition(position() + (space == Space::Self ? rotation() * v : v));
}

size_t Transform::childCount() const { return owner_->children_.size(); }

Transform* Transform::GetChild(size_t i) const {
  return i < owner_->children_.size() ? &owner_->children_[i]->transform_ : nullptr;
}

Transform& Transform::root() const { return owner_->root().transform_; }

// The largest stamp among this transform and its ancestors: with its own at 5 and a parent touched
// at 9, the result is 9. This serves as a cache key only as long as NextStamp hands out growing
// values.
uint64_t Transform::WorldStamp() const {
  uint64_t s = stamp_;
  for (const GameObject* o = owner_->parent_; o; o = o->parent_) s = std::max(s, o->transform_.stamp_);
  return s;
}

// A null parent makes the object a root. Passing the current parent, the object itself or one of
// its descendants changes nothing.
void Transform::SetParent(Transform* newParent, bool keepWorld) {
  GameObject* self = owner_;
  GameObject* target = newParent ? &newParent->gameObject() : nullptr;
  if (target == self->parent_) return;
  for (GameObject* o = target; o; o = o->parent_)
    if (o == self) return;  // cannot parent to own descendant
  // The world pose and active state depend on the ancestors, so they are read before the parent
  // pointer changes.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  const bool wasActive = self->activeInHierarchy();

  // Move ownership from the old list to the new one.
  auto& from = self->parent_ ? self->parent_->children_ : self->world_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [self](auto& p) { return p.get() == self; });
  // Ownership is taken out before the erase; erasing a slot that still held the object would free
  // it and its whole subtree.
  std::unique_ptr<GameObject> owned = std::move(*it);
  from.erase(it);
  auto& to = target ? target->children_ : self->world_->roots_;
  to.push_back(std::move(owned));
  self->parent_ = target;

  if (keepWorld) {
    const Vec3 ps = target ? target->transform_.lossyScale() : Vec3(1);
    // Divides out the new parent's scale: a world scale of 6 under a parent scale of 2 gives 3
    // locally. An axis where the parent's scale is 0 keeps the world value, avoiding a division by
    // zero.
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    // The parent pointer is already the new one, so both setters convert into the new parent's
    // space.
    SetPosition(wp);
    SetRotation(wr);
  }
  // Needed even when the local values were kept, because the same local pose under another parent
  // gives another world pose and the caches must not be reused.
  Touch();
  self->NotifyHierarchyChanged();
  // Runs after the hierarchy hooks, and only when the move changed the active state, for example
  // from an inactive parent to an active one.
  if (wasActive != self->activeInHierarchy()) {
    self->NotifyActiveChanged();
    if (self->activeInHierarchy() && !self->world_->building()) self->world_->WakeObjectTree(*self);
  }
}

}  // namespace platform
