// Image files: the PNG writer behind screenshots and icons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

/// Writes RGBA8 pixels (top row first) as a PNG file, whole or not at all (SafeFile). Returns false
/// and sets *error on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error = nullptr);

}  // namespace platform
