// JSON-lines trace writer.
#include "platform/core/Trace.h"

#include <cstdio>
#include <sstream>

#include "platform/services/JsonLines.h"

namespace platform {

bool Trace::Open(const std::string& path) {
  auto f = std::make_unique<std::ofstream>(path, std::ios::trunc);
  if (!*f) return false;
  out_ = std::move(f);
  return true;
}

static void AppendValue(std::ostringstream& os, const Trace::Value& v) {
  if (auto* i = std::get_if<int64_t>(&v)) os << *i;
  else if (auto* d = std::get_if<double>(&v)) os << json::Number(*d);
  else if (auto* b = std::get_if<bool>(&v)) os << (*b ? "true" : "false");
  else os << json::Quote(std::get<std::string>(v));
}

static std::string Head(double time, uint64_t frame, std::string_view type) {
  std::ostringstream os;
  os << "{\"t\":" << json::Number(time) << ",\"frame\":" << frame << ",\"type\":" << json::Quote(type);
  return os.str();
}

void Trace::Emit(std::string_view type, std::initializer_list<Field> fields) {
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
    *out_ << line << '\n';
    out_->flush();
  }
  for (auto& l : listeners_) l(line);
}

}  // namespace platform
