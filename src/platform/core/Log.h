// The developer log: levelled lines to stderr and to any sinks (tests capture it, --trace records it).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

/// One log line as sinks receive it.
struct LogLine {
  LogLevel level;
  std::string text;
};

/// Process-wide developer log. Writes to stderr (unless muted) and to every added sink.
/// Never shown to the player.
class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  using Sink = std::function<void(const LogLine&)>;
  /// Adds a sink; returns an id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  /// Turns the stderr copy on or off (tests and --autoplay keep their output clean).
  static void SetEchoToStderr(bool on);
  /// Minimum level echoed to stderr (sinks always get every line).
  static void SetStderrLevel(LogLevel level);
};

/// Collects log lines for the lifetime of the object (tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<LogLine>& lines() const { return lines_; }
  /// Lines of the given level, text only.
  std::vector<std::string> Texts(LogLevel level) const;
  bool Contains(std::string_view fragment) const;
  void Clear() { lines_.clear(); }

 private:
  int id_;
  std::vector<LogLine> lines_;
};

}  // namespace platform
