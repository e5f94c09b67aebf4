// Base of everything that lives in a world (objects and components) and the weak handle to it.
#pragma once

#include <memory>

namespace platform {

/// Base of GameObject and Component. Carries the life token that weak handles watch: the token
/// expires when the engine frees the object (at the end of the frame in which it was destroyed).
class Object {
 public:
  Object() : life_(std::make_shared<char>(0)) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// True from Destroy() until the object is freed at the end of the frame.
  bool IsDestroyRequested() const { return destroyRequested_; }

  std::weak_ptr<const void> LifeToken() const { return life_; }

 protected:
  friend class World;
  friend class GameObject;
  bool destroyRequested_ = false;

 private:
  std::shared_ptr<const void> life_;
};

/// A weak reference to an object or component held across frames. Reads as empty once the engine
/// has freed the target (not before: a destroyed object stays alive until the frame ends).
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* p) : ptr_(p) {
    if (p) life_ = static_cast<const Object*>(p)->LifeToken();
  }
  Handle(T& p) : Handle(&p) {}
  template <class U>
  Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.get())) {}

  /// The target, or nullptr once it has been freed.
  T* get() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<const void> life_;
};

}  // namespace platform
