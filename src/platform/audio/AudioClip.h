// Audio clips: sound files decoded once (libsndfile) into float samples, cached by path.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

/// A decoded sound: interleaved float samples (-1..1), mono or stereo. Immutable and shared.
class AudioClip {
 public:
  /// Decodes a sound file (WAV, FLAC, OGG...; mono or stereo; 16-bit, 24-bit or float samples) or
  /// returns the cached clip of that path. nullptr, with one error in the log per path, when the
  /// file is missing, unreadable or has more than two channels.
  static std::shared_ptr<AudioClip> Load(const std::string& path);
  /// A clip made from samples (generated sounds, tests). nullptr for bad channel counts or rates.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> interleaved, int channels,
                                                int sampleRate);
  /// Forgets every cached clip (clips still held elsewhere stay valid).
  static void ClearCache();

  /// The file stem ("shot" for "sounds/shot.wav") or the given name.
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  /// Samples per channel.
  size_t frames() const { return channels_ > 0 ? samples_.size() / size_t(channels_) : 0; }
  /// Duration in seconds at pitch 1.
  double length() const { return sampleRate_ > 0 ? double(frames()) / double(sampleRate_) : 0.0; }
  const std::vector<float>& samples() const { return samples_; }

 private:
  std::string name_;
  std::string path_;
  int channels_ = 0;
  int sampleRate_ = 0;
  std::vector<float> samples_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace platform
