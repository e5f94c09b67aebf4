// Components: the parts attached to a game object (behaviours, bodies, colliders, renderers...).
#pragma once

#include <cstdint>

#include "platform/core/Object.h"

namespace platform {

class GameObject;
class Transform;
class World;

/// Base of every component. A component belongs to exactly one object for its whole life.
/// Subsystems (physics, render, audio, ui) derive from it and use the protected hooks, which the
/// core calls on the main thread.
class Component : public Object {
 public:
  ~Component() override = default;

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  World& world() const;

  /// The enabled flag. A disabled behaviour gets no Start/Update calls but still receives contact
  /// and trigger events; a disabled collider leaves physics; a disabled renderer draws nothing.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  /// Enabled and the object active in the hierarchy.
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

 protected:
  /// Right after the component was added to its object.
  virtual void OnAttached() {}
  /// After SetEnabled changed the flag.
  virtual void OnEnabledChanged() {}
  /// After the object's active-in-hierarchy state changed.
  virtual void OnActiveChanged() {}
  /// After this object or one of its ancestors got a new parent.
  virtual void OnHierarchyChanged() {}
  /// Just before the component is freed (component destroyed, object destroyed, world torn down).
  virtual void OnDetached() {}

 private:
  friend class GameObject;
  friend class World;
  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool listed_ = false;     // in the world's per-type lists (active in the hierarchy, not destroyed)
  uint64_t attachSeq_ = 0;  // attach order in the world: the order of the per-type lists
};

}  // namespace platform
