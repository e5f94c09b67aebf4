// Developer log implementation.
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace platform {
namespace {
struct LogState {
  // Guards all the fields below.
  std::mutex mutex;
  std::vector<std::pair<int, Log::Sink>> sinks;
  // Ids count up and are not reused after a removal, so removing an old id cannot hit a newer
  // sink.
  int nextId = 1;
  bool echo = true;
  LogLevel stderrLevel = LogLevel::Info;
};
LogState& State() {
  // Built on first use, so logging also works from the static initialisers of other source files.
  static LogState s;
  return s;
}
const char* Prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

void Log::Info(std::string_view t) { Write(LogLevel::Info, t); }
void Log::Warning(std::string_view t) { Write(LogLevel::Warning, t); }
void Log::Error(std::string_view t) { Write(LogLevel::Error, t); }

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  // Sinks are copied under the lock and called after its release, so a sink can itself log, add or
  // remove sinks without deadlocking.
  std::vector<Sink> sinks;
  {
    std::lock_guard lock(s.mutex);
    // The level limits only the stderr copy. The text is printed with an explicit length because a
    // string_view need not end in a null character.
    if (s.echo && level >= s.stderrLevel)
      std::fprintf(stderr, "[trubelix %s] %.*s\n", Prefix(level), int(text.size()), text.data());
    for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
  }
  const LogLine line{level, std::string(text)};
  for (auto& sink : sinks) sink(line);
}

int Log::AddSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  const int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // An unknown id matches nothing and leaves the list as it was.
  std::erase_if(s.sinks, [id](auto& p) { return p.first == id; });
}

void Log::SetEchoToStderr(bool on) {
  std::lock_guard lock(State().mutex);
  State().echo = on;
}

void Log::SetStderrLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().stderrLevel = level;
}

LogCapture::LogCapture() {
  // The sink holds this object's address, so the capture must stay where it was built; the deleted
  // copy operations ensure that.
  id_ = Log::AddSink([this](const LogLine& l) { lines_.push_back(l); });
}
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::vector<std::string> out;
  for (auto& l : lines_)
    if (l.level == level) out.push_back(l.text);
  return out;
}

bool LogCapture::Contains(std::string_view fragment) const {
  for (auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace platform
