// AudioListener: registers with the world's AudioSystem.
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"

namespace platform {

void AudioListener::OnAttached() { world().Get<AudioSystem>().RegisterListener(*this); }

}  // namespace platform
