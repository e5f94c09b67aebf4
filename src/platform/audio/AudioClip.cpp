// Audio clip decoding (libsndfile; SDL's WAV loader in the browser) and the process-wide clip cache.
#include "platform/audio/AudioClip.h"

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#else
#include <sndfile.h>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Log.h"

namespace platform {

namespace {
// Turns sound files or raw samples into shared clips and keeps the loaded ones in a process-wide
// cache. Load looks the path up under the cache's mutex, decodes on a miss with SDL (Emscripten)
// or libsndfile, and passes the floats through FromSamples, which checks the format. Successful
// loads enter the clip map; a failed path is only remembered to keep its error from being logged
// again, so a later Load tries the file once more.
struct ClipCache {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips;
  std::unordered_set<std::string> failed;  // reported once
};
ClipCache& Cache() {
  // A local static is built on first use, and C++ makes that thread-safe.
  static ClipCache c;
  return c;
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> interleaved, int channels,
                                                  int sampleRate) {
  if (channels < 1 || channels > 2 || sampleRate <= 0) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = std::move(name);
  clip->channels_ = channels;
  clip->sampleRate_ = sampleRate;
  // Drops a trailing partial frame: 7 stereo samples become 6.
  interleaved.resize(interleaved.size() - interleaved.size() % size_t(channels));
  clip->samples_ = std::move(interleaved);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
  ClipCache& cache = Cache();
  // Held through the decoding, so two threads can't decode the same path twice; loads of other
  // paths wait too.
  std::lock_guard lock(cache.mutex);
  // The key is the path exactly as given, so two spellings of one file make two clips.
  if (auto it = cache.clips.find(path); it != cache.clips.end()) return it->second;

  auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
    if (cache.failed.insert(path).second) Log::Error("audio: cannot load " + path + ": " + why);
    return nullptr;
  };
#ifdef __EMSCRIPTEN__
  // The browser build has no libsndfile: every clip is PCM WAV, which SDL reads and converts to
  // float samples at the file's own rate and channel count.
  SDL_AudioSpec spec{};
  Uint8* raw = nullptr;
  Uint32 rawBytes = 0;
  if (!SDL_LoadWAV(path.c_str(), &spec, &raw, &rawBytes)) return fail(SDL_GetError());
  if (spec.channels < 1 || spec.channels > 2) {
    SDL_FreeWAV(raw);
    return fail(std::to_string(int(spec.channels)) + " channels (mono or stereo only)");
  }
  SDL_AudioCVT cvt;
  // SDL returns a negative value on error, 0 when the data is already in the wanted format and 1
  // when it must be converted.
  const int built =
      SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, spec.channels, spec.freq);
  if (built < 0) {
    SDL_FreeWAV(raw);
    return fail(SDL_GetError());
  }
  // SDL converts in place, so the buffer needs room for the largest intermediate size, len times
  // len_mult.
  std::vector<uint8_t> bytes(size_t(rawBytes) * size_t(cvt.len_mult > 0 ? cvt.len_mult : 1));
  std::copy(raw, raw + rawBytes, bytes.begin());
  SDL_FreeWAV(raw);
  cvt.buf = bytes.data();
  cvt.len = int(rawBytes);
  if (built > 0 && SDL_ConvertAudio(&cvt) != 0) return fail(SDL_GetError());
  // len_cvt is the size after conversion and counts only if one ran.
  const size_t outBytes = built > 0 ? size_t(cvt.len_cvt) : size_t(rawBytes);
  std::vector<float> samples(outBytes / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  // Offers the same field names as SF_INFO, so the code after the #endif serves both branches.
  struct {
    int channels, samplerate;
  } info{spec.channels, spec.freq};
#else
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  // There is no handle after a failed open; a null one asks libsndfile for that open's error.
  if (!file) return fail(sf_strerror(nullptr));
  if (info.channels < 1 || info.channels > 2) {
    sf_close(file);
    return fail(std::to_string(info.channels) + " channels (mono or stereo only)");
  }
  std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
  const sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  // Keeps only the frames really decoded, which may be fewer than the header announced.
  samples.resize(size_t(std::max<sf_count_t>(read, 0)) * size_t(info.channels));
#endif

  auto clip =
      FromSamples(std::filesystem::path(path).stem().string(), std::move(samples), info.channels, info.samplerate);
  // Both branches have already checked the channel count, so only the rate can be at fault here.
  if (!clip) return fail("bad sample rate");
  clip->path_ = path;
  cache.clips.emplace(path, clip);
  return clip;
}

void AudioClip::ClearCache() {
  ClipCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  cache.clips.clear();
  // Lets a path that still fails log its error again.
  cache.failed.clear();
}

}  // namespace platform
