// The world and its frame loop: lifecycle, fixed steps, timers, routines, destruction, reloads.
#include "platform/core/World.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/prefs/PrefStore.h"
#include "platform/services/DesktopServices.h"
#include "platform/services/Services.h"

namespace platform {
namespace {
// Runs the game's objects one frame at a time, from Awake to destruction. Frame takes the real
// time passed, advances game time and calls, in a fixed order, the fixed steps, Start, Update, due
// timers, modules, LateUpdate and destruction. Awake comes once a tree has been built, and Start
// waits in pendingStart_ for the next start point. Destroy only marks and queues; the memory goes
// in CarryOutDestructions, so raw pointers held by the loops before it stay valid. Timers and
// per-type lists are ordered by counters that grow with each scheduling or attachment.
World* gCurrent = nullptr;
// Slack for rounding in sums of floating-point steps: fifty steps of 0.02 may end a hair above
// 1.0, and a step or timer due at 1.0 should still run in that frame.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

// The upper bound is excluded: Range(0, 3) gives 0, 1 or 2. An empty range returns a without
// drawing, so it does not advance the random sequence.
int RandomSource::Range(int a, int b) {
  if (b <= a) return a;
  std::uniform_int_distribution<int> d(a, b - 1);
  return d(engine_);
}

float RandomSource::Range(float a, float b) {
  if (b <= a) return a;
  std::uniform_real_distribution<float> d(a, b);
  return d(engine_);
}

World::World(WorldOptions options)
    : random_(options.seed), services_(std::make_unique<Services>()), trace_(std::make_unique<Trace>()) {
  // The world constructed last becomes the current one; MakeCurrent switches back to another.
  gCurrent = this;
}

World::~World() {
  // Let every subsystem let go of its components, then free the objects, then the modules.
  ForEachObject([](GameObject& o) {
    for (auto& c : o.components_) c->OnDetached();
  });
  // A coroutine handle does not own its frame, so clearing timers_ alone would leak every routine
  // still waiting.
  for (auto& t : timers_)
    if (t.routine) t.routine.destroy();
  timers_.clear();
  typeLists_.clear();
  slotsByType_.clear();
  // The lists are gone by now. With listed_ false, a later SetListed(c, false) returns at its
  // first test.
  ForEachObject([](GameObject& o) {
    for (auto& c : o.components_) c->listed_ = false;
  });
  roots_.clear();
  modules_.clear();
  moduleIndex_.clear();
  if (gCurrent == this) gCurrent = nullptr;
}

// Needs a living current world. The assert vanishes under NDEBUG, so code that may run without a
// world uses TryCurrent and tests for null.
World& World::Current() {
  assert(gCurrent && "no current world");
  return *gCurrent;
}
World* World::TryCurrent() { return gCurrent; }
void World::MakeCurrent() { gCurrent = this; }

PrefStore& World::prefs() {
  // Falls back to a memory store on first use when SetPrefs has supplied none. Frame tests prefs_
  // directly and so does not create one.
  if (!prefs_) prefs_ = MakeMemoryPrefStore();
  return *prefs_;
}
void World::SetPrefs(std::shared_ptr<PrefStore> store) { prefs_ = std::move(store); }
Services& World::services() { return *services_; }
Trace& World::trace() { return *trace_; }

// ---- objects ------------------------------------------------------------------------------

GameObject& World::CreateObject(std::string name, GameObject* parent) {
  // The parent's children_ or roots_ owns the new object. Nothing is woken here: Instantiate and
  // LoadSceneImmediately do that after building.
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *obj;
  ref.creationIndex_ = ++objectCounter_;
  ref.transform_.Touch();
  if (parent) {
    ref.parent_ = parent;
    parent->children_.push_back(std::move(obj));
  } else {
    roots_.push_back(std::move(obj));
  }
  return ref;
}

GameObject& World::Instantiate(const Prefab& prefab) {
  return Instantiate(prefab, prefab.position, prefab.rotation, nullptr);
}

GameObject& World::Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, GameObject* parent) {
  // While buildDepth_ is above zero, an Instantiate made inside a build function does not wake its
  // own tree. The outermost call wakes everything at the end, so Awake sees the finished tree at
  // its final pose.
  ++buildDepth_;
  GameObject& o = CreateObject(prefab.name, parent);
  o.transform().SetLocalScale(prefab.scale);
  if (prefab.build) prefab.build(o);
  // Under a parent the given pose is a world pose, converted by the setter. For a root, local and
  // world are the same. The scale set above stays local in both cases.
  if (parent)
    o.transform().SetPositionAndRotation(position, rotation);
  else
    o.transform().SetLocalPose(position, rotation);
  --buildDepth_;
  if (buildDepth_ == 0 && o.activeInHierarchy()) WakeObjectTree(o);
  return o;
}

void World::RegisterComponent(Component& c) {
  // The sequence number orders the per-type lists and must be set before SyncListed, which
  // searches by it. registryIndex_ lets ForgetBehaviour find the slot without a search.
  c.attachSeq_ = ++attachCounter_;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    b->registryIndex_ = behaviours_.size();
    behaviours_.push_back(b);
  }
  SyncListed(c);
}

// ---- per-type lists -----------------------------------------------------------------------

namespace {
// Listed: not marked for destruction, on an active object none of whose ancestors is inactive or
// marked for destruction.
bool ShouldList(const GameObject* o, bool destroyRequested) {
  if (destroyRequested || !o) return false;
  for (; o; o = o->parent())
    if (!o->activeSelf() || o->IsDestroyRequested()) return false;
  return true;
}
}  // namespace

// One counter serves all worlds, so a world's typeLists_ can have empty slots below the one it
// builds; SlotsMatching tests for them.
size_t World::NextTypeSlot() {
  static size_t next = 0;
  return next++;
}

World::TypeList& World::BuildTypeList(size_t slot, bool (*matches)(const Component&)) {
  if (slot >= typeLists_.size()) typeLists_.resize(slot + 1);
  auto list = std::make_unique<TypeList>();
  list->matches = matches;
  ForEachObject([&](GameObject& o) {
    for (auto& c : o.components_)
      if (c->listed_ && matches(*c)) list->items.push_back(c.get());
  });
  // The walk above yields hierarchy order, while SetListed finds its place by binary search on
  // attachSeq_, so the list has to be sorted by it from the start.
  std::sort(list->items.begin(), list->items.end(),
            [](const Component* a, const Component* b) { return a->attachSeq_ < b->attachSeq_; });
  typeLists_[slot] = std::move(list);
  slotsByType_.clear();  // every dynamic type is matched against the new list on its next change
  return *typeLists_[slot];
}

// Caches, for each dynamic type, which lists its components belong to, so the match functions run
// once per type. BuildTypeList clears the cache because a new list may match types seen before.
const std::vector<uint32_t>& World::SlotsMatching(const Component& c) {
  const std::type_info* type = &typeid(c);
  if (auto it = slotsByType_.find(type); it != slotsByType_.end()) return it->second;
  std::vector<uint32_t> slots;
  for (size_t i = 0; i < typeLists_.size(); ++i)
    if (typeLists_[i] && typeLists_[i]->matches(c)) slots.push_back(uint32_t(i));
  return slotsByType_.emplace(type, std::move(slots)).first->second;
}

void World::SetListed(Component& c, bool on) {
  if (c.listed_ == on) return;
  c.listed_ = on;
  for (uint32_t slot : SlotsMatching(c)) {
    auto& items = typeLists_[slot]->items;
    // Finds the place by attach order: in a list with numbers 3, 7, 9, a component numbered 8 goes
    // in before 9. Removal also compares the pointer, so a component absent from the list removes
    // nothing.
    auto it = std::lower_bound(items.begin(), items.end(), c.attachSeq_,
                               [](const Component* a, uint64_t seq) { return a->attachSeq_ < seq; });
    if (on)
      items.insert(it, &c);
    else if (it != items.end() && *it == &c)
      items.erase(it);
  }
}

void World::SyncListed(Component& c) { SetListed(c, ShouldList(c.object_, c.destroyRequested_)); }

// awoken_ is set before the call, so that a nested wake of the same tree does not call Awake
// twice. Start is only queued here; RunPendingStarts calls it.
void World::Awaken(Behaviour& b) {
  b.awoken_ = true;
  b.Awake();
  if (!b.startQueued_ && !b.started_) {
    b.startQueued_ = true;
    pendingStart_.push_back(&b);
  }
}

void World::WakeObjectTree(GameObject& root) {
  if (!root.activeInHierarchy()) return;
  root.awoken_ = true;
  // Copy: Awake may add components or children.
  std::vector<Behaviour*> toWake;
  for (auto& c : root.components_)
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->awoken_) toWake.push_back(b);
  // Tested again because the Awake of an earlier behaviour in the list may have woken this one
  // already.
  for (Behaviour* b : toWake)
    if (!b->awoken_) Awaken(*b);
  // Handles rather than pointers, so a child that is gone by its turn reads as null and is
  // skipped. Inactive children stay asleep.
  std::vector<Handle<GameObject>> kids;
  for (auto& ch : root.children_) kids.emplace_back(ch.get());
  for (auto& k : kids)
    if (GameObject* ch = k.get(); ch && ch->activeSelf_) WakeObjectTree(*ch);
}

// Takes the whole tree out of the per-type lists at once, though its objects live on until
// CarryOutDestructions.
void World::MarkDestroyed(GameObject& o) {
  o.destroyRequested_ = true;
  for (auto& c : o.components_) {
    c->destroyRequested_ = true;
    SetListed(*c, false);
  }
  for (auto& ch : o.children_) MarkDestroyed(*ch);
}

void World::Destroy(GameObject& object, float delay) {
  if (delay > 0) {
    Timed t{};
    t.due = time_.time + double(delay);
    t.seq = ++seq_;
    t.frame = time_.frameCount;
    // No behaviour owns this timer, so CancelInvoke cannot reach it. The object's life token
    // guards it instead: if the object is freed earlier, RunDueTimers sees the token expired and
    // does not touch target.
    t.owner = nullptr;
    t.ownerLife = object.LifeToken();
    GameObject* target = &object;
    t.fn = [this, target] { Destroy(*target); };
    timers_.push_back(std::move(t));
    return;
  }
  if (object.destroyRequested_ &&
      std::any_of(destroyQueue_.begin(), destroyQueue_.end(), [&](auto& h) { return h.get() == &object; }))
    return;
  MarkDestroyed(object);
  destroyQueue_.emplace_back(&object);
}

// The component leaves the lists now and is freed later. A second request is harmless, as its
// handle reads as null once the first has been carried out.
void World::Destroy(Component& component) {
  component.destroyRequested_ = true;
  SetListed(component, false);
  componentDestroyQueue_.emplace_back(&component);
}

void World::KeepAcrossReloads(GameObject& object) {
  // A reload keeps or destroys whole root trees, so keeping a child means keeping its root.
  GameObject& r = object.root();
  for (auto& k : kept_)
    if (k.get() == &r) return;
  kept_.emplace_back(&r);
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  ForEachObject([&](GameObject& o) {
    if (o.tag_ == tag && o.activeInHierarchy()) out.push_back(&o);
  });
  return out;
}

void World::ForEachObject(const std::function<void(GameObject&)>& fn) const {
  // Visits parents before children. The loops go by index and read the size afresh, so fn may add
  // objects, which are then visited if they land further on. fn must not remove any.
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    fn(o);
    for (size_t i = 0; i < o.children_.size(); ++i) walk(*o.children_[i]);
  };
  for (size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i]);
}

// ---- timers and routines ------------------------------------------------------------------

void World::ScheduleInvoke(Behaviour& owner, std::string key, std::function<void()> fn, float seconds) {
  Timed t{};
  // A negative delay counts as zero. Even then the call waits for a later frame, because
  // RunDueTimers compares t.frame with the current frame.
  t.due = time_.time + double(std::max(0.0f, seconds));
  t.seq = ++seq_;
  t.frame = time_.frameCount;
  t.owner = &owner;
  t.ownerLife = owner.LifeToken();
  t.key = std::move(key);
  t.fn = std::move(fn);
  timers_.push_back(std::move(t));
}

void World::CancelInvoke(Behaviour& owner, const std::string* key) {
  // Calls of the batch now running have already left timers_, so the cancellation is noted for
  // RunDueTimers to check before each call. A null key covers all of the owner's keyed calls.
  if (iterating_) cancelledInBatch_.emplace_back(&owner, key ? *key : std::string());
  for (auto& t : timers_)
    if (t.owner == &owner && !t.routine && t.fn && !t.key.empty() && (!key || t.key == *key)) t.cancelled = true;
}

bool World::IsInvoking(const Behaviour& owner, const std::string& key) const {
  for (auto& t : timers_)
    if (t.owner == &owner && !t.cancelled && t.key == key) return true;
  return false;
}

void World::ScheduleResume(Routine::Handle h, double dueTime) {
  Timed t{};
  t.due = dueTime;
  t.seq = ++seq_;
  t.frame = time_.frameCount;
  // The promise holds its owner because StartRoutine sets it before the first resume. Without an
  // owner the life token stays expired, and RunDueTimers destroys the routine instead of resuming
  // it.
  t.owner = h.promise().owner;
  if (t.owner) t.ownerLife = t.owner->LifeToken();
  t.routine = h;
  timers_.push_back(std::move(t));
}

void World::StartRoutine(Behaviour& owner, Routine routine) {
  // Release takes the frame away from the Routine, whose destructor would otherwise destroy it on
  // return. From here the frame belongs to the timer entry that its next wait creates.
  Routine::Handle h = routine.Release();
  if (!h) return;
  h.promise().owner = &owner;
  h.resume();  // runs synchronously up to its first suspension (which schedules it)
  // final_suspend keeps a finished frame alive, so done() can be asked and the frame must be
  // destroyed by hand.
  if (h.done()) h.destroy();
}

void World::StopRoutines(Behaviour& owner) {
  for (auto& t : timers_)
    if (t.owner == &owner && t.routine && !t.cancelled) {
      // Clearing the handle after destroy keeps the frame from being freed again by
      // ForgetBehaviour or the destructor.
      t.cancelled = true;
      t.routine.destroy();
      t.routine = {};
    }
}

void World::RunDueTimers() {
  // Works in two steps: due entries are moved out of timers_, then sorted and run. Calls that
  // schedule new timers append to timers_ and leave the batch alone, so references into it stay
  // valid.
  const double now = time_.time;
  const uint64_t frame = time_.frameCount;
  // Due ones move to a reused list, the rest close up in place: no allocation per frame.
  std::vector<Timed>& due = dueScratch_;
  due.clear();
  size_t kept = 0;
  for (size_t i = 0; i < timers_.size(); ++i) {
    Timed& t = timers_[i];
    if (t.cancelled) continue;
    // Both tests must pass. A call scheduled in frame 5 with no delay fails 5 < 5 and runs in
    // frame 6, so a call that reschedules itself cannot loop within one frame.
    if (t.frame < frame && t.due <= now + kTimeEpsilon) {
      due.push_back(std::move(t));
    } else {
      if (kept != i) timers_[kept] = std::move(t);
      ++kept;
    }
  }
  timers_.erase(timers_.begin() + ptrdiff_t(kept), timers_.end());
  iterating_ = true;
  // (due, seq) is a total order (seq is unique), so a plain sort gives the stable order.
  std::sort(due.begin(), due.end(),
            [](const Timed& a, const Timed& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  for (size_t i = 0; i < due.size(); ++i) {
    Timed& t = due[i];
    // A call cancelled by an earlier call of this same batch.
    bool cancelledNow = false;
    if (t.owner && !t.routine)
      for (auto& k : cancelledInBatch_)
        if (k.first == t.owner && (k.second.empty() || k.second == t.key)) cancelledNow = true;
    // The life token is tested first, so the owner pointer is followed only while the owner
    // exists.
    const bool ownerGone = t.ownerLife.expired() || (t.owner && t.owner->gameObject().IsDestroyRequested());
    if (t.routine) {
      // A routine whose object is inactive ends for good at its due time, whereas a plain timed
      // call still runs on an inactive object.
      if (ownerGone || !t.owner->gameObject().activeInHierarchy()) {
        t.routine.destroy();
        continue;
      }
      Routine::Handle h = t.routine;
      h.resume();
      // If the routine waited again, await_suspend has already put its handle into a new timer
      // entry; only a finished frame is destroyed here.
      if (h.done()) h.destroy();
    } else if (!ownerGone && !cancelledNow && t.fn) {
      t.fn();
    }
  }
  cancelledInBatch_.clear();
  due.clear();
  iterating_ = false;
}

// ---- frame --------------------------------------------------------------------------------

void World::RunPendingStarts() {
  // Each pass takes the queue as it stands, since a Start may create behaviours that queue their
  // own. If the Start of A creates B, the next pass starts B. After 16 passes the rest stays
  // queued for the next call, which bounds an endless chain.
  for (int pass = 0; pass < 16 && !pendingStart_.empty(); ++pass) {
    std::vector<Behaviour*>& batch = startBatch_;  // reused lists: waiting behaviours cost no allocation
    batch.clear();
    batch.swap(pendingStart_);
    std::vector<Behaviour*>& waiting = startWaiting_;
    waiting.clear();
    for (Behaviour* b : batch) {
      // ForgetBehaviour puts null in place of a destroyed behaviour.
      if (!b) continue;
      if (b->started_) {
        b->startQueued_ = false;
        continue;
      }
      if (!b->enabled() || !b->gameObject().activeInHierarchy()) {
        waiting.push_back(b);
        continue;
      }
      b->started_ = true;
      b->startQueued_ = false;
      b->Start();
    }
    // Disabled or inactive ones wait for a later point; new ones were appended meanwhile.
    pendingStart_.insert(pendingStart_.end(), waiting.begin(), waiting.end());
    // Stops when only disabled or inactive behaviours remain, as another pass would just set them
    // aside again.
    if (std::all_of(pendingStart_.begin(), pendingStart_.end(),
                    [&](Behaviour* b) { return std::find(waiting.begin(), waiting.end(), b) != waiting.end(); }))
      break;
  }
}

void World::CallEach(void (Behaviour::*fn)()) {
  // The count is taken first, so behaviours added during the calls wait for the next round. Calls
  // go in order of registration, and null slots of destroyed behaviours are skipped.
  const size_t n = behaviours_.size();
  for (size_t i = 0; i < n && i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->started_ && b->enabled() && b->gameObject().activeInHierarchy()) (b->*fn)();
  }
}

void World::PostApplicationPause(bool paused) { pauseEvents_.push_back(paused ? 1 : 0); }
void World::PostApplicationQuit() { quitPosted_ = true; }

void World::DeliverApplicationEvents() {
  std::vector<int> events;
  // Swapped out first, so a pause posted by one of these handlers waits for the next frame.
  events.swap(pauseEvents_);
  for (int e : events) {
    const size_t n = behaviours_.size();
    // Asks for awoken_ and not for started_ or enabled(), so a disabled behaviour hears of a pause
    // too.
    for (size_t i = 0; i < n; ++i)
      if (Behaviour* b = behaviours_[i]; b && b->awoken_ && b->gameObject().activeInHierarchy())
        b->OnApplicationPause(e == 1);
  }
  // quitDelivered_ makes the quit call happen once, however often it is posted.
  if (quitPosted_ && !quitDelivered_) {
    quitDelivered_ = true;
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i)
      if (Behaviour* b = behaviours_[i]; b && b->awoken_ && b->gameObject().activeInHierarchy()) b->OnApplicationQuit();
  }
}

void World::Frame(double realDelta) {
  ++time_.frameCount;
  pointer_.Sample();
  // Time has not advanced yet, so events from the service completions and pause handlers below
  // carry the new frame number with the previous frame's time.
  trace_->SetClock(time_.time, time_.frameCount);
  PollServices(*services_);  // completions of outside services run on the main thread, here
  DeliverApplicationEvents();

  // The cap comes before the scale: with realDelta 0.5, maxDeltaTime 0.1 and timeScale 2, game
  // time moves by 0.2 while the unscaled delta stays 0.5. This keeps a long stall from causing a
  // flood of fixed steps.
  const double capped = std::min(realDelta, time_.maxDeltaTime);
  const double dt = capped * double(time_.timeScale);
  time_.realTime += realDelta;
  time_.unscaledDeltaTime = float(realDelta);
  time_.realDeltaTime = realDelta;
  time_.time += dt;
  const double frameTime = time_.time;
  const float frameDt = float(dt);

  // Fixed steps: each re-reads the fixed step, so a change applies from the next pass.
  while (time_.fixedDeltaTime > 0 && time_.fixedTime + double(time_.fixedDeltaTime) <= frameTime + kTimeEpsilon) {
    // With a step of 0.02, a fixed time of 0 and a frame time of 0.05, steps run at 0.02 and 0.04.
    // The next would be at 0.06, so the remaining 0.01 carries over to the next frame.
    time_.fixedTime += double(time_.fixedDeltaTime);
    time_.inFixedStep = true;
    // During a step the clock shows the step's own time, so timers set in FixedUpdate count from
    // there. The frame's time is put back after the loop.
    time_.time = time_.fixedTime;
    time_.deltaTime = time_.fixedDeltaTime;
    trace_->SetClock(time_.time, time_.frameCount);
    RunPendingStarts();
    CallEach(&Behaviour::FixedUpdate);
    const float step = time_.fixedDeltaTime;
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnFixedStep(step);
    time_.inFixedStep = false;
  }
  time_.time = frameTime;
  time_.deltaTime = frameDt;
  trace_->SetClock(time_.time, time_.frameCount);

  RunPendingStarts();
  CallEach(&Behaviour::Update);
  // After Update and before animation, so what timed calls and routines change is seen by the
  // modules and LateUpdate of this frame.
  RunDueTimers();
  for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnAnimate(frameDt);
  RunPendingStarts();
  CallEach(&Behaviour::LateUpdate);
  for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnLateFrame(frameDt);
  CarryOutDestructions();
  for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnEndOfFrame();
  // The durable point of the frame's changes to the preference store, before the frame is shown.
  if (prefs_) prefs_->EndFrame();
  if (renderHook_) renderHook_();
  // Last but for compaction, so no loop over behaviours or modules is running when the old scene
  // is freed. The new scene gets its first Update in the next frame.
  if (reloadRequested_ >= 0) DoSceneReload();
  CompactBehaviours();
}

// ---- destruction --------------------------------------------------------------------------

void World::DetachTree(GameObject& o) {
  for (auto& c : o.components_) {
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
      // A behaviour that was never woken gets no OnDestroy.
      if (b->awoken_) b->OnDestroy();
    }
  }
  for (auto& ch : o.children_) DetachTree(*ch);
}

void World::CarryOutDestructions() {
  // OnDestroy may ask for more destructions, which the next pass handles. What is left after 8
  // passes stays queued for the next call.
  for (int pass = 0; pass < 8 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++pass) {
    std::vector<Handle<Component>> comps;
    comps.swap(componentDestroyQueue_);
    for (auto& h : comps) {
      Component* c = h.get();
      if (!c) continue;
      GameObject& o = c->gameObject();
      if (auto* b = dynamic_cast<Behaviour*>(c); b && b->awoken_) b->OnDestroy();
      c->OnDetached();
      // Searched for only now, since the two callbacks above may have changed the component list.
      auto it = std::find_if(o.components_.begin(), o.components_.end(), [c](auto& p) { return p.get() == c; });
      if (it == o.components_.end()) continue;
      SetListed(*c, false);
      // Held in owned so that the component outlives its removal from the list and ForgetBehaviour
      // can still read its registry index.
      std::unique_ptr<Component> owned = std::move(*it);
      o.components_.erase(it);
      if (auto* b = dynamic_cast<Behaviour*>(owned.get())) ForgetBehaviour(*b);
    }

    std::vector<Handle<GameObject>> objs;
    objs.swap(destroyQueue_);
    // Every queued tree gets its OnDestroy calls before any is freed, so these handlers can still
    // reach other objects destroyed in the same pass.
    for (auto& h : objs) {
      GameObject* o = h.get();
      if (!o) continue;
      DetachTree(*o);
    }
    for (auto& h : objs) {
      // Asked again, as freeing an earlier tree may have taken this object with it.
      GameObject* o = h.get();
      if (!o) continue;
      // Subsystems let go first, while every object of the tree is still whole.
      std::function<void(GameObject&)> detach = [&](GameObject& g) {
        for (auto& c : g.components_) c->OnDetached();
        for (auto& ch : g.children_) detach(*ch);
      };
      detach(*o);
      std::function<void(GameObject&)> forget = [&](GameObject& g) {
        for (auto& c : g.components_) {
          SetListed(*c, false);  // also those added to the tree after it was marked
          if (auto* b = dynamic_cast<Behaviour*>(c.get())) ForgetBehaviour(*b);
        }
        for (auto& ch : g.children_) forget(*ch);
      };
      forget(*o);
      auto& list = o->parent_ ? o->parent_->children_ : roots_;
      auto it = std::find_if(list.begin(), list.end(), [o](auto& p) { return p.get() == o; });
      if (it != list.end()) {
        // Moved out before the erase, so the destructors run when the sibling list is already in
        // order.
        std::unique_ptr<GameObject> owned = std::move(*it);
        list.erase(it);
        if (GameObject* parent = owned->parent_) (void)parent;
        owned.reset();
      }
    }
  }
}

void World::ForgetBehaviour(Behaviour& b) {
  if (b.registryIndex_ < behaviours_.size() && behaviours_[b.registryIndex_] == &b) {
    // Set to null and not erased: the registry indices of the others and any loop over behaviours_
    // depend on the positions. CompactBehaviours closes the gaps later.
    behaviours_[b.registryIndex_] = nullptr;
    ++freedBehaviours_;
  }
  std::replace(pendingStart_.begin(), pendingStart_.end(), &b, static_cast<Behaviour*>(nullptr));
  for (auto& t : timers_)
    if (t.owner == &b) {
      t.cancelled = true;
      if (t.routine) {
        t.routine.destroy();
        t.routine = {};
      }
    }
  std::erase_if(timers_, [](const Timed& t) { return t.cancelled; });
}

void World::CompactBehaviours() {
  // Compacts only with at least 256 free slots that make up at least half the list, to spread the
  // cost. With 600 slots, 299 free is too few and 300 is enough.
  if (freedBehaviours_ < 256 || freedBehaviours_ * 2 < behaviours_.size()) return;
  std::vector<Behaviour*> live;
  live.reserve(behaviours_.size() - freedBehaviours_);
  for (Behaviour* b : behaviours_)
    if (b) {
      b->registryIndex_ = live.size();
      live.push_back(b);
    }
  behaviours_ = std::move(live);
  freedBehaviours_ = 0;
}

// ---- scenes -------------------------------------------------------------------------------

void World::SetScene(int index, SceneBuilder builder) { scenes_[index] = std::move(builder); }

void World::LoadSceneImmediately(int index) {
  auto it = scenes_.find(index);
  if (it == scenes_.end()) {
    Log::Error("no scene " + std::to_string(index));
    return;
  }
  ++sceneLoads_;
  trace_->Emit("scene_load", {{"scene", int64_t(index)}, {"loads", int64_t(sceneLoads_)}});
  // New roots are appended, so those from this index on belong to the scene. Nothing already
  // present is removed here; DoSceneReload does that first.
  const size_t firstNew = roots_.size();
  ++buildDepth_;
  it->second(*this);
  --buildDepth_;
  // Awake for every object of the scene, in scene order, once all of it is built.
  std::vector<Handle<GameObject>> built;
  for (size_t i = firstNew; i < roots_.size(); ++i) built.emplace_back(roots_[i].get());
  // Uses the list gathered before the first Awake. Roots instantiated by an Awake are not in it,
  // as Instantiate wakes them itself now that buildDepth_ is back down.
  for (auto& h : built)
    if (GameObject* o = h.get()) WakeObjectTree(*o);
}

// Only noted here and acted on at the end of Frame; a later request in the same frame replaces
// this one.
void World::LoadScene(int index) { reloadRequested_ = index; }

void World::DoSceneReload() {
  const int index = reloadRequested_;
  // Reset before anything runs, so a LoadScene called from an OnDestroy or Awake below survives
  // and takes effect at the end of the next frame.
  reloadRequested_ = -1;
  std::erase_if(kept_, [](auto& h) { return !h; });
  std::vector<GameObject*> doomed;
  for (auto& r : roots_) {
    bool keep = false;
    for (auto& k : kept_)
      if (k.get() == r.get()) keep = true;
    if (!keep) doomed.push_back(r.get());
  }
  for (GameObject* o : doomed) Destroy(*o);
  // Carried out now, before the builder runs, so the new scene is not built among the objects of
  // the old one.
  CarryOutDestructions();
  for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnEndOfFrame();
  LoadSceneImmediately(index);
}

}  // namespace platform
