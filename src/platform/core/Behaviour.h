// Behaviour: the base of every game class, with the lifecycle callbacks the engine calls.
//
// Frame order (one frame, see World::Frame):
//   input sampled; dt = min(real, 1/3) * timeScale; time += dt
//   while fixedTime + fixedDeltaTime <= time: pending Starts, FixedUpdate, physics step,
//       trigger-enter then contact-enter events
//   pending Starts; Update; due routines and delayed calls (by due time, then request order);
//   animators; pending Starts; LateUpdate; destructions; render; scene reload.
// Among objects the order is creation order. Start runs once before the first FixedUpdate, Update
// or LateUpdate. Inactive objects get no callbacks; disabled behaviours get no Start/Update but
// still receive contact and trigger events, and their delayed calls still fire.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace platform {

struct Collision;
class Collider;

class Behaviour : public Component {
 public:
  ~Behaviour() override = default;

  /// Once, when the object is first active (for templates: before Instantiate returns).
  virtual void Awake() {}
  /// Once, before the first FixedUpdate/Update/LateUpdate, at the next "pending Start" point.
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  /// A solid contact began (delivered after the physics step, even when disabled).
  virtual void OnCollisionEnter(const Collision& collision) {}
  /// A trigger overlap began (delivered after the physics step, even when disabled).
  virtual void OnTriggerEnter(Collider& other) {}
  /// true when the player leaves (focus lost, minimised), false when they return. Start of frame.
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}
  /// At the end of the frame in which the object (or this component) was destroyed.
  virtual void OnDestroy() {}

  /// Calls `method` of this behaviour after `seconds` of game time. seconds <= 0 runs it next frame.
  /// Fires even when disabled or inactive; dropped when the object is destroyed.
  template <class T>
  void Invoke(void (T::*method)(), float seconds) {
    T* self = static_cast<T*>(this);
    ScheduleInvoke(
        MethodKey(method), [self, method] { (self->*method)(); }, seconds);
  }
  /// Drops every pending call of `method` on this behaviour.
  template <class T>
  void CancelInvoke(void (T::*method)()) {
    CancelInvokeKey(MethodKey(method));
  }
  /// Drops every pending delayed call of this behaviour.
  void CancelInvoke();
  /// True when a call of `method` is pending.
  template <class T>
  bool IsInvoking(void (T::*method)()) const {
    return IsInvokingKey(MethodKey(method));
  }

  /// Starts a waiting routine; it runs at once up to its first suspension. It stops when the object
  /// is destroyed or deactivated.
  void StartRoutine(Routine routine);
  /// Stops every routine of this behaviour.
  void StopAllRoutines();

 private:
  template <class M>
  static std::string MethodKey(M method) {
    std::string key(sizeof(M), '\0');
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
  }
  void ScheduleInvoke(std::string key, std::function<void()> fn, float seconds);
  void CancelInvokeKey(const std::string& key);
  bool IsInvokingKey(const std::string& key) const;

  friend class World;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  size_t registryIndex_ = size_t(-1);
};

}  // namespace platform
