// Game objects: name, tag, layer, active flag, transform, components and children.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace platform {

class World;

/// Tag of an object the content gives none.
inline constexpr std::string_view kUntagged = "Untagged";

/// A tag as an interned id: equal texts (compared exactly, case-sensitively) get equal ids, so a
/// comparison on a hot path is one integer compare. "Untagged" is the default id.
struct TagId {
  uint32_t value = 0;
  bool operator==(const TagId&) const = default;
};
/// The id of a tag text (the same for the whole process).
TagId InternTag(std::string_view tag);

/// A node of the scene. Owned by its parent (or by the world for roots); created with
/// World::CreateObject or World::Instantiate, removed with World::Destroy.
class GameObject : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  /// One tag, compared exactly and case-sensitively. "Untagged" by default.
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) {
    tag_ = std::move(t);
    tagId_ = InternTag(tag_);
  }
  TagId tagId() const { return tagId_; }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  bool CompareTag(TagId id) const { return tagId_ == id; }
  /// Layer 0..31.
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }
  /// Sets the layer of this object and all its descendants.
  void SetLayerRecursively(int l);

  bool activeSelf() const { return activeSelf_; }
  /// Active only if it and every ancestor are active.
  bool activeInHierarchy() const;
  /// Activating an object whose behaviours never woke runs their Awake at once.
  void SetActive(bool on);

  GameObject* parent() const { return parent_; }
  GameObject& root();
  size_t childCount() const { return children_.size(); }
  GameObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  /// First descendant (depth-first) with that name, or nullptr.
  GameObject* FindChild(std::string_view name) const;

  /// Adds a component. On an object that is already live and active, a behaviour's Awake runs
  /// before AddComponent returns; while a template or the scene is being built it waits.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    AttachComponent(std::move(c));
    return ref;
  }

  /// First component of type T on this object, or nullptr.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* p = dynamic_cast<T*>(c.get()); p) return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* p = dynamic_cast<T*>(c.get()); p) out.push_back(p);
    return out;
  }
  /// This object first, then ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* p = o->GetComponent<T>()) return p;
    return nullptr;
  }
  /// This object first, then descendants depth-first; active objects only unless includeInactive.
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    auto all = GetComponentsInChildren<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Transform;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (auto* p = dynamic_cast<T*>(c.get()); p) out.push_back(p);
    for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
  }
  void AttachComponent(std::unique_ptr<Component> c);
  void NotifyActiveChanged();
  void NotifyHierarchyChanged();

  World* world_;
  std::string name_;
  std::string tag_{kUntagged};
  TagId tagId_{};
  int layer_ = 0;
  bool activeSelf_ = true;
  bool awoken_ = false;  // Awake has run for its behaviours (or will, once built)
  uint64_t creationIndex_ = 0;
  GameObject* parent_ = nullptr;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<GameObject>> children_;
};

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace platform
