// The background music: one looping track that plays on across level loads, silent with the sound
// switch off and held while the application is paused.
#include <gtest/gtest.h>

#include "audio/AudioManager.h"
#include "content/audio/Music.h"
#include "e2e/E2eSupport.h"
#include "game/GameManager.h"
#include "platform/audio/AudioSource.h"

using namespace trubelix;

namespace {

// The music's source is told from others on the same object by looping and by holding the music
// clip. Null means that no source matches.
platform::AudioSource* MusicSource(platform::World& world) {
  platform::AudioSource* found = nullptr;
  world.ForEachObject([&](platform::GameObject& o) {
    if (!o.GetComponent<content::MusicPlayer>()) return;
    for (auto* s : o.GetComponents<platform::AudioSource>())
      if (s->loop && s->clip == content::LoadMusicClip()) found = s;
  });
  return found;
}

TEST(Music, LoopsAcrossLevelLoadsIsMutedBySoundOffAndHeldInPause) {
  ASSERT_NE(content::LoadMusicClip(), nullptr) << "content/assets/music/music.wav (tools/make_music.sh)";
  EXPECT_NEAR(content::LoadMusicClip()->length(), 16.0, 0.01);
  e2e::HeadlessGame game(2);
  platform::World& world = game.world();
  world.Frame(1.0 / 60.0);
  platform::AudioSource* music = MusicSource(world);
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FALSE(music->mute);

  // One second of play moves the position off zero, so a restart would show as a smaller time. The
  // clip lasts 16 seconds, so the position does not wrap round in these few frames.
  for (int f = 0; f < 60; ++f) world.Frame(1.0 / 60.0);
  const double before = music->time();
  world.LoadSceneImmediately(0);
  world.Frame(1.0 / 60.0);
  EXPECT_EQ(MusicSource(world), music) << "one track, kept across the reload";
  EXPECT_GE(music->time(), before) << "not started again";

  // The switch is static and outlives this game, so it is turned on again below. Each change is
  // followed by a frame in which the player can act on it.
  GameManager::Sound = false;
  world.Frame(1.0 / 60.0);
  EXPECT_TRUE(music->mute);
  GameManager::Sound = true;
  world.Frame(1.0 / 60.0);
  EXPECT_FALSE(music->mute);

  // A frame is run while paused too, to show that it does not set the music going again.
  world.PostApplicationPause(true);
  world.Frame(1.0 / 60.0);
  EXPECT_TRUE(music->isPaused());
  world.PostApplicationPause(false);
  world.Frame(1.0 / 60.0);
  EXPECT_TRUE(music->isPlaying());
}

}  // namespace
