// JSON-lines trace writer.
#include "platform/core/Trace.h"

#include <cstdio>
#include <sstream>

#include "platform/core/SafeFile.h"
#include "platform/services/JsonLines.h"

namespace platform {

// Lines are gathered and written in blocks of this size.
constexpr size_t kTraceBlock = 64 * 1024;

// Defined here, where SafeFile is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
Trace::Trace() = default;
Trace::~Trace() { Close(); }

bool Trace::Open(const std::string& path) {
  auto f = std::make_unique<SafeFile>();
  // out_ is replaced only after the new file has opened, so a failed Open leaves an earlier trace
  // file in use.
  if (!f->Open(path)) {
    error_ = f->error();
    return false;
  }
  out_ = std::move(f);
  error_.clear();
  return true;
}

void Trace::Flush() {
  if (out_ && !buffer_.empty()) out_->Write(buffer_);  // a failure sticks; reported at Close
  buffer_.clear();
}

bool Trace::Close() {
  if (!out_) return true;
  // The last partial block must reach the file before Commit renames it. The error text is copied
  // before out_ is reset, as it lives in the SafeFile.
  Flush();
  const bool ok = out_->Commit();
  if (!ok) error_ = out_->error();
  out_.reset();
  return ok;
}

static void AppendValue(std::ostringstream& os, const Trace::Value& v) {
  if (auto* i = std::get_if<int64_t>(&v))
    os << *i;
  else if (auto* d = std::get_if<double>(&v))
    os << json::Number(*d);
  else if (auto* b = std::get_if<bool>(&v))
    os << (*b ? "true" : "false");
  else
    os << json::Quote(std::get<std::string>(v));
}

// Leaves the JSON object open: Emit appends its fields, each with a leading comma, and then the
// closing brace.
static std::string Head(double time, uint64_t frame, std::string_view type) {
  std::ostringstream os;
  os << "{\"t\":" << json::Number(time) << ",\"frame\":" << frame << ",\"type\":" << json::Quote(type);
  return os.str();
}

void Trace::Emit(std::string_view type, std::initializer_list<Field> fields) {
  // Saves the formatting when neither a file nor a listener would get the line.
  if (!active()) return;
  std::ostringstream os;
  os << Head(time_, frame_, type);
  for (auto& [k, v] : fields) {
    os << ',' << json::Quote(k) << ':';
    AppendValue(os, v);
  }
  os << '}';
  Write(os.str());
}

void Trace::Emit(std::string_view type, const std::vector<std::pair<std::string, Value>>& fields) {
  if (!active()) return;
  std::ostringstream os;
  os << Head(time_, frame_, type);
  for (auto& [k, v] : fields) {
    os << ',' << json::Quote(k) << ':';
    AppendValue(os, v);
  }
  os << '}';
  Write(os.str());
}

void Trace::Write(const std::string& line) {
  if (out_) {
    buffer_ += line;
    buffer_.push_back('\n');
    if (buffer_.size() >= kTraceBlock) Flush();
  }
  // Listeners get the line at once and without the newline, while the file's copy may still wait
  // in buffer_.
  for (auto& l : listeners_) l(line);
}

}  // namespace platform
