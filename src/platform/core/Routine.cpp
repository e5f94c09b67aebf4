// Awaiters of waiting routines: they hand the suspended routine to the current world's scheduler.
#include "platform/core/Routine.h"

#include "platform/core/World.h"

namespace platform {

// Hands waits and timed calls on to the world. An awaiter gives its suspended handle to
// ScheduleResume with a due time, while the Behaviour calls pass the behaviour along as owner.
// NextFrame's due time of -1 has already passed, so the scheduler's frame test alone holds it
// back.
void NextFrame::await_suspend(Routine::Handle h) { World::Current().ScheduleResume(h, -1.0); }

void Seconds::await_suspend(Routine::Handle h) {
  World& w = World::Current();
  w.ScheduleResume(h, w.time().time + double(seconds));
}

void Behaviour::ScheduleInvoke(std::string key, std::function<void()> fn, float seconds) {
  world().ScheduleInvoke(*this, std::move(key), std::move(fn), seconds);
}
void Behaviour::CancelInvokeKey(const std::string& key) { world().CancelInvoke(*this, &key); }
void Behaviour::CancelInvoke() { world().CancelInvoke(*this, nullptr); }
bool Behaviour::IsInvokingKey(const std::string& key) const { return world().IsInvoking(*this, key); }
void Behaviour::StartRoutine(Routine routine) { world().StartRoutine(*this, std::move(routine)); }
void Behaviour::StopAllRoutines() { world().StopRoutines(*this); }

}  // namespace platform
