// The JSON-lines trace of platform events (--trace): scene loads, sounds, analytics, notifications,
// vibrations, warnings. One object per line: {"t":<game time>,"frame":N,"type":"...",...}.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class Trace {
 public:
  using Value = std::variant<int64_t, double, bool, std::string>;
  using Field = std::pair<std::string_view, Value>;

  /// Starts writing to a file (truncates it). Returns false when it cannot be opened.
  bool Open(const std::string& path);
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
  std::unique_ptr<std::ofstream> out_;
  std::vector<std::function<void(const std::string&)>> listeners_;
  double time_ = 0;
  uint64_t frame_ = 0;
};

}  // namespace platform
