// The world: every object of the running scene, the frame loop, game time, delayed calls,
// waiting routines, destruction, scene reload, random numbers and the engine's modules.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"
#include "platform/input/Pointer.h"

namespace platform {

class PrefStore;
class Trace;
struct Services;

/// Game time. All values are in game seconds (scaled by timeScale) unless named "real".
struct TimeState {
  double time = 0;       // scaled game time at the start of the frame (fixedTime inside the fixed loop)
  double fixedTime = 0;  // game time simulated by fixed steps
  float deltaTime = 0;   // dt of this frame (fixedDeltaTime inside the fixed loop)
  float timeScale = 1;   // 0 freezes fixed steps, waits and delayed calls
  float fixedDeltaTime = 0.02f;
  double maxDeltaTime = 1.0 / 3.0;
  double realTime = 0;  // unscaled seconds since the world started
  float unscaledDeltaTime = 0;
  double realDeltaTime = 0;  // the real seconds this frame was given, exactly (a replay records them)
  uint64_t frameCount = 0;
  bool inFixedStep = false;
};

/// An engine subsystem that the frame loop drives (physics, animators, render bookkeeping...).
/// Created on first use by World::Get<M>() as M(World&); called in creation order.
class Module {
 public:
  virtual ~Module() = default;
  /// Inside the fixed loop, after FixedUpdate: advance by one fixed step of dt game seconds.
  virtual void OnFixedStep(float dt) {}
  /// After due routines and delayed calls (animators advance here). dt is the frame's game dt.
  virtual void OnAnimate(float dt) {}
  /// After LateUpdate, before destructions (camera rigs follow here).
  virtual void OnLateFrame(float dt) {}
  /// After the frame's destructions were carried out.
  virtual void OnEndOfFrame() {}
};

/// Integer and float random numbers from the world's seeded generator.
class RandomSource {
 public:
  explicit RandomSource(uint64_t seed) : engine_(seed) {}
  void Seed(uint64_t seed) { engine_.seed(seed); }
  /// Uniform integer in [a, b): the upper bound is excluded. Returns a when b <= a.
  int Range(int a, int b);
  /// Uniform float in [a, b].
  float Range(float a, float b);
  float Value() { return Range(0.0f, 1.0f); }

 private:
  std::mt19937_64 engine_;
};

struct WorldOptions {
  uint64_t seed = 0x5eed;
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world game code runs in (the one that last called MakeCurrent or was created).
  static World& Current();
  static World* TryCurrent();
  void MakeCurrent();

  // ---- objects ----------------------------------------------------------------------------
  /// A new empty object, at the root or under `parent` (local pose identity). Its behaviours wake
  /// as they are added (unless a scene or template is being built).
  GameObject& CreateObject(std::string name = "GameObject", GameObject* parent = nullptr);
  /// Builds a copy of the template at its own pose, places it and runs Awake before returning.
  GameObject& Instantiate(const Prefab& prefab);
  GameObject& Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, GameObject* parent = nullptr);
  /// Marks the object and its children; they stay fully alive until the end of the frame.
  /// With delay > 0, destroys it that many game seconds later. Twice is harmless.
  void Destroy(GameObject& object, float delay = 0);
  void Destroy(GameObject* object, float delay = 0) {
    if (object) Destroy(*object, delay);
  }
  /// Removes one component at the end of the frame.
  void Destroy(Component& component);
  /// Marks a root (with its children) to survive scene reloads.
  void KeepAcrossReloads(GameObject& object);

  /// Every component of type T (or derived) on an active object and not marked for destruction,
  /// enabled or not, in the order they were added. Kept up to date as components are added and
  /// destroyed and objects (de)activated; the list for a type is built on its first request.
  template <class T>
  const std::vector<Component*>& ComponentsOfType() {
    return TypeListFor(TypeSlot<T>(), &MatchesType<T>).items;
  }
  /// The component behind an entry of ComponentsOfType<T>().
  template <class T>
  static T* As(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>)
      return static_cast<T*>(c);
    else
      return dynamic_cast<T*>(c);
  }

  /// The first active object (creation order) with behaviour T, or nullptr.
  template <class T>
  T* FindObjectOfType() {
    const auto& list = ComponentsOfType<T>();
    return list.empty() ? nullptr : As<T>(list.front());
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() {
    std::vector<T*> out;
    const auto& list = ComponentsOfType<T>();
    out.reserve(list.size());
    for (Component* c : list) out.push_back(As<T>(c));
    return out;
  }
  /// Every active object with that tag, in creation order; possibly none.
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  /// Every root object, in creation order.
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  /// Calls fn for every object (depth-first, roots in creation order).
  void ForEachObject(const std::function<void(GameObject&)>& fn) const;

  // ---- scenes -----------------------------------------------------------------------------
  using SceneBuilder = std::function<void(World&)>;
  /// Registers the builder of scene `index` (the game has one: 0).
  void SetScene(int index, SceneBuilder builder);
  /// Builds the scene now: objects are built first, then Awake runs for all in scene order.
  void LoadSceneImmediately(int index);
  /// Requests a reload: at the end of this frame every root not kept is destroyed and the scene
  /// is built anew. Kept objects get no second Awake or Start.
  void LoadScene(int index);
  int sceneLoads() const { return sceneLoads_; }

  // ---- frame ------------------------------------------------------------------------------
  /// Runs one frame of `realDelta` real seconds (see Behaviour.h for the order).
  void Frame(double realDelta);
  /// Called between the frame's destructions and its scene reload (the desktop runtime renders).
  void SetRenderHook(std::function<void()> hook) { renderHook_ = std::move(hook); }

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  RandomSource& random() { return random_; }
  PointerInput& pointer() { return pointer_; }

  /// Application events, delivered to every behaviour of active objects at the start of the next frame.
  void PostApplicationPause(bool paused);
  void PostApplicationQuit();
  bool quitRequested() const { return quitPosted_; }

  // ---- services ---------------------------------------------------------------------------
  /// The preference store (an in-memory one until the runtime installs another).
  PrefStore& prefs();
  void SetPrefs(std::shared_ptr<PrefStore> store);
  /// Outside services (analytics, notifications, social SDK, vibrator, platform facts).
  Services& services();
  /// The JSON-lines trace of platform events (does nothing unless opened).
  Trace& trace();

  /// The module of type M, created as M(World&) on first use.
  template <class M>
  M& Get() {
    auto it = moduleIndex_.find(std::type_index(typeid(M)));
    if (it != moduleIndex_.end()) return *static_cast<M*>(it->second);
    auto m = std::make_unique<M>(*this);
    M& ref = *m;
    moduleIndex_.emplace(std::type_index(typeid(M)), &ref);
    modules_.push_back(std::move(m));
    return ref;
  }
  template <class M>
  M* Find() {
    auto it = moduleIndex_.find(std::type_index(typeid(M)));
    return it == moduleIndex_.end() ? nullptr : static_cast<M*>(it->second);
  }

  /// Behaviours in creation order (entries of freed behaviours are null until compacted).
  const std::vector<Behaviour*>& behaviours() const { return behaviours_; }

  // ---- used by the core's own classes -----------------------------------------------------
  void RegisterComponent(Component& c);
  void WakeObjectTree(GameObject& root);
  void ScheduleInvoke(Behaviour& owner, std::string key, std::function<void()> fn, float seconds);
  void CancelInvoke(Behaviour& owner, const std::string* key);
  bool IsInvoking(const Behaviour& owner, const std::string& key) const;
  void ScheduleResume(Routine::Handle h, double dueTime);
  void StartRoutine(Behaviour& owner, Routine routine);
  void StopRoutines(Behaviour& owner);
  uint64_t NextStamp() { return ++stampCounter_; }
  bool building() const { return buildDepth_ > 0; }
  /// Puts the component into, or takes it out of, the per-type lists by its current state.
  void SyncListed(Component& c);

 private:
  struct TypeList {
    bool (*matches)(const Component&) = nullptr;
    std::vector<Component*> items;  // by attach order
  };
  template <class T>
  static bool MatchesType(const Component& c) {
    return dynamic_cast<const T*>(&c) != nullptr;
  }
  static size_t NextTypeSlot();
  template <class T>
  static size_t TypeSlot() {
    static const size_t slot = NextTypeSlot();
    return slot;
  }
  TypeList& TypeListFor(size_t slot, bool (*matches)(const Component&)) {
    if (slot < typeLists_.size() && typeLists_[slot]) return *typeLists_[slot];
    return BuildTypeList(slot, matches);
  }
  TypeList& BuildTypeList(size_t slot, bool (*matches)(const Component&));
  const std::vector<uint32_t>& SlotsMatching(const Component& c);
  void SetListed(Component& c, bool on);

  friend class Transform;
  friend class GameObject;
  struct Timed {
    double due;
    uint64_t seq;
    uint64_t frame;  // frame in which it was requested: never runs in that frame
    Behaviour* owner;
    std::weak_ptr<const void> ownerLife;
    std::string key;           // invoke key; empty for routines and timed destroys
    std::function<void()> fn;  // delayed call or timed destroy
    Routine::Handle routine;   // waiting routine
    bool cancelled = false;
  };

  void RunPendingStarts();
  void CallEach(void (Behaviour::*fn)());
  void RunDueTimers();
  void DeliverApplicationEvents();
  void CarryOutDestructions();
  void DoSceneReload();
  void MarkDestroyed(GameObject& o);
  void FreeObject(std::unique_ptr<GameObject> o);
  void DetachTree(GameObject& o);
  void CompactBehaviours();
  void ForgetBehaviour(Behaviour& b);
  void Awaken(Behaviour& b);

  TimeState time_;
  RandomSource random_;
  PointerInput pointer_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Behaviour*> behaviours_;
  std::vector<Behaviour*> pendingStart_;
  std::vector<Behaviour*> startBatch_, startWaiting_;  // RunPendingStarts' lists, reused
  std::vector<Timed> timers_;
  std::vector<Timed> dueScratch_;  // RunDueTimers' list, reused
  std::vector<Handle<GameObject>> destroyQueue_;
  std::vector<Handle<Component>> componentDestroyQueue_;
  std::vector<Handle<GameObject>> kept_;
  std::unordered_map<int, SceneBuilder> scenes_;
  std::vector<std::unique_ptr<Module>> modules_;
  std::unordered_map<std::type_index, Module*> moduleIndex_;
  std::shared_ptr<PrefStore> prefs_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<Trace> trace_;
  std::function<void()> renderHook_;
  std::vector<int> pauseEvents_;  // 1 pause, 0 resume
  bool quitPosted_ = false;
  bool quitDelivered_ = false;
  int reloadRequested_ = -1;
  int sceneLoads_ = 0;
  int buildDepth_ = 0;
  std::vector<GameObject*> buildAwakeQueue_;
  uint64_t seq_ = 0;
  uint64_t objectCounter_ = 0;
  uint64_t stampCounter_ = 0;
  size_t freedBehaviours_ = 0;
  bool iterating_ = false;
  std::vector<std::pair<Behaviour*, std::string>> cancelledInBatch_;
  std::vector<std::unique_ptr<TypeList>> typeLists_;  // by type slot; null until requested here
  std::unordered_map<const std::type_info*, std::vector<uint32_t>> slotsByType_;  // dynamic type -> slots
  uint64_t attachCounter_ = 0;
};

/// Game time of the current world, for game code (the engine's "Time").
struct Time {
  static float time() { return float(World::Current().time().time); }
  static double timeAsDouble() { return World::Current().time().time; }
  static float deltaTime() { return World::Current().time().deltaTime; }
  static float timeScale() { return World::Current().time().timeScale; }
  static void SetTimeScale(float s) { World::Current().time().timeScale = s; }
  static float fixedDeltaTime() { return World::Current().time().fixedDeltaTime; }
  static void SetFixedDeltaTime(float s) { World::Current().time().fixedDeltaTime = s; }
  static uint64_t frameCount() { return World::Current().time().frameCount; }
  static double realtimeSinceStartup() { return World::Current().time().realTime; }
};

/// The engine's random numbers (seeded by the world; game code never seeds).
struct Random {
  /// Uniform integer in [a, b), upper bound excluded.
  static int Range(int a, int b) { return World::Current().random().Range(a, b); }
  static float Range(float a, float b) { return World::Current().random().Range(a, b); }
  static float Value() { return World::Current().random().Value(); }
};

/// Shorthands for game code.
inline GameObject& Instantiate(const Prefab& p, Vec3 pos, Quat rot, GameObject* parent = nullptr) {
  return World::Current().Instantiate(p, pos, rot, parent);
}
inline void Destroy(GameObject* o, float delay = 0) { World::Current().Destroy(o, delay); }
inline void Destroy(GameObject& o, float delay = 0) { World::Current().Destroy(o, delay); }
template <class T>
T* FindObjectOfType() {
  return World::Current().FindObjectOfType<T>();
}

}  // namespace platform
