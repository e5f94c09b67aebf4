// The recording backend's event list.
#include "platform/audio/AudioBackend.h"

namespace platform {

// Keeps source events in call order in a capped list and answers queries by scanning it.
void RecordingAudioBackend::Record(const AudioEvent& event) {
  // At 100000 events the oldest 50000 go in one erase, so the shift isn't paid on every call.
  // Later counts cover only what is left.
  if (events_.size() >= kMaxEvents) events_.erase(events_.begin(), events_.begin() + long(kMaxEvents / 2));
  events_.push_back(event);
}

std::vector<AudioEvent> RecordingAudioBackend::Of(AudioEvent::Kind kind, std::string_view clip) const {
  std::vector<AudioEvent> out;
  for (const auto& e : events_)
    if (e.kind == kind && (clip.empty() || e.clip == clip)) out.push_back(e);
  return out;
}

size_t RecordingAudioBackend::CountPlays(std::string_view clip) const {
  size_t n = 0;
  for (const auto& e : events_)
    if ((e.kind == AudioEvent::Kind::Play || e.kind == AudioEvent::Kind::OneShot) && e.clip == clip) ++n;
  return n;
}

}  // namespace platform
