// Real output through OpenAL Soft's wave-file writer: a played clip makes non-silent samples, a
// muted one makes silence, and a device that cannot open falls back to silence with one log line.
// Each case runs in a child process, because OpenAL Soft reads its configuration once per process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr int kSkip = 77;

/// Runs fn in a forked child with OpenAL Soft configured by `config`; returns its exit code.
int RunWithOpenALConfig(const std::string& config, const std::function<int()>& fn) {
  const fs::path conf = fs::temp_directory_path() / ("trubelix_alsoft_" + std::to_string(getpid()) + ".conf");
  std::ofstream(conf) << config;
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    unsetenv("ALSOFT_DRIVERS");
    _exit(fn());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  fs::remove(conf);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Plays a 0.3 s tone through OpenAL for about half a second of real time.
int PlayTone(bool muted) {
  World w;
  w.MakeCurrent();
  w.Get<AudioSystem>().SetBackend(AudioBackendKind::OpenAL);
  if (w.Get<AudioSystem>().backendKind() != AudioBackendKind::OpenAL) return kSkip;
  std::vector<float> tone(size_t(44100 * 0.3));
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * 3.14159265f * 440.0f * float(i) / 44100.0f);
  auto& source = w.CreateObject("Speaker").AddComponent<AudioSource>();
  source.clip = AudioClip::FromSamples("tone", std::move(tone), 1, 44100);
  source.mute = muted;
  source.Play();
  for (int i = 0; i < 30; ++i) {
    w.Frame(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(17));
  }
  return source.isPlaying() ? 3 : 0;  // a 0.3 s clip has ended after 0.5 s
}

float PeakOf(const fs::path& wav) {
  AudioClip::ClearCache();
  auto clip = AudioClip::Load(wav.string());
  if (!clip) return -1;
  float peak = 0;
  for (float s : clip->samples()) peak = std::max(peak, std::abs(s));
  return peak;
}

class OpenALWave : public ::testing::TestWithParam<bool> {};

TEST_P(OpenALWave, PlayedClipReachesTheOutputUnlessMuted) {
  const bool muted = GetParam();
  const fs::path wav = fs::temp_directory_path() / ("trubelix_wave_" + std::to_string(getpid()) + ".wav");
  const int code = RunWithOpenALConfig("[general]\ndrivers = wave\n[wave]\nfile = " + wav.string() + "\n",
                                       [muted] { return PlayTone(muted); });
  if (code == kSkip) GTEST_SKIP() << "OpenAL Soft's wave writer is not available";
  ASSERT_EQ(code, 0);
  const float peak = PeakOf(wav);
  fs::remove(wav);
  ASSERT_GE(peak, 0) << "no wave file written";
  if (muted)
    EXPECT_LT(peak, 1e-4f);
  else
    EXPECT_GT(peak, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Audible, OpenALWave, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(Muted, OpenALWave, ::testing::Values(true));

TEST(OpenALFallback, NoDeviceMeansSilenceAndOneLogLine) {
  // The wave writer with no file name refuses to open: as good as a machine without sound.
  const int code = RunWithOpenALConfig("[general]\ndrivers = wave\n[wave]\nfile =\n", [] {
    LogCapture log;
    World w;
    AudioSystem& sys = w.Get<AudioSystem>();
    sys.SetBackend(AudioBackendKind::OpenAL);
    if (sys.backendKind() != AudioBackendKind::Silent) return 1;
    sys.SetBackend(AudioBackendKind::Recording);
    sys.SetBackend(AudioBackendKind::OpenAL);
    if (sys.backendKind() != AudioBackendKind::Silent) return 2;
    int lines = 0;
    for (const auto& l : log.lines())
      if (l.text.find("no output device") != std::string::npos) ++lines;
    return lines == 1 ? 0 : 3;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
