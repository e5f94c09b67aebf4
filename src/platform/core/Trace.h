// The JSON-lines trace of platform events (--trace): scene loads, sounds, analytics, notifications,
// vibrations, warnings. One object per line: {"t":<game time>,"frame":N,"type":"...",...}.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class SafeFile;

class Trace {
 public:
  Trace();
  ~Trace();
  using Value = std::variant<int64_t, double, bool, std::string>;
  using Field = std::pair<std::string_view, Value>;

  /// Starts writing to a file; it replaces `path` when Close succeeds (SafeFile). Returns false when
  /// it cannot be opened (error() says why).
  bool Open(const std::string& path);
  /// Writes what is left and puts the file in place. False when any write failed (error() says
  /// why; the target is then left as it was). True when no file was open.
  bool Close();
  const std::string& error() const { return error_; }
  bool active() const { return out_ != nullptr || !listeners_.empty(); }
  /// Writes one event line when the trace is open; listeners see every event.
  void Emit(std::string_view type, std::initializer_list<Field> fields = {});
  void Emit(std::string_view type, const std::vector<std::pair<std::string, Value>>& fields);
  /// Tests listen to the raw lines.
  void AddListener(std::function<void(const std::string& line)> fn) { listeners_.push_back(std::move(fn)); }
  /// Called by the world each frame so lines carry time and frame.
  void SetClock(double time, uint64_t frame) {
    time_ = time;
    frame_ = frame;
  }

 private:
  void Write(const std::string& line);
  void Flush();
  std::unique_ptr<SafeFile> out_;
  std::string buffer_;
  std::string error_;
  std::vector<std::function<void(const std::string&)>> listeners_;
  double time_ = 0;
  uint64_t frame_ = 0;
};

}  // namespace platform
