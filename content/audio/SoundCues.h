// The sound content: the registry's cue list and the projectiles' impact clip lists, loaded from
// the generated WAV files under the asset folder (file name = cue name).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioManager.h"
#include "platform/audio/AudioClip.h"

namespace trubelix::content {

/// Every cue the game plays by name, in registry order.
// clang-format off
inline constexpr auto kSoundCueNames = std::to_array<std::string_view>({
    "pistol", "shotgun", "smg", "m4", "grenadeLuncher", "mp50",                        // shots of models 0..5
    "arrow", "arrow1", "arrow2",                                                      // crossbow shots
    "shotgunReload", "grenadeLuncherReload",                                          // reloads
    "fence", "gunCollision", "xCollision", "barrelExplosion", "glass",                // impacts
    "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "d10", "d11", "d12", "d13",  // kill voices
    "dominating", "crazy", "rampage", "headShot",                                     // announcements
    "powerUp", "ding2", "ding",                                                       // interface
});
// clang-format on

/// The path of a sound asset: <asset dir>/sounds/<name>.wav.
std::string SoundAssetPath(std::string_view name);
/// The decoded clip of a sound asset (cached); nullptr, with a log line, when the file is missing.
platform::AudioClipPtr LoadSoundClip(std::string_view name);

/// The registry's cues: every name of kSoundCueNames with its clip, at volume 1, pitch 1, the
/// default priority and no loop.
std::vector<Sound> MakeSoundCues();

/// A bullet's impact clips: 0..5 ordinary impacts, 6 the grenade launcher's, 7 a fence, 8 a barrel.
std::vector<platform::AudioClipPtr> MakeBulletHitClips();
/// An arrow's impact clips: 0 an ordinary hit, 1 a hit on a fence.
std::vector<platform::AudioClipPtr> MakeArrowHitClips();

}  // namespace trubelix::content
