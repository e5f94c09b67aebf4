// PNG encoding with stb_image_write, written through SafeFile.
#include "platform/render/ImageWriter.h"

#include "platform/core/SafeFile.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#include <stb_image_write.h>

namespace platform {

// Encodes the pixels into a PNG held in memory, then passes the finished bytes to the atomic file
// writer, so a failed encoding never touches the path.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error) {
  // Widened to size_t before multiplying, so large sizes do not overflow int. Extra bytes beyond
  // the image are accepted and ignored.
  if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
    if (error) *error = "no pixels to write";
    return false;
  }
  std::string png;
  auto append = [](void* out, void* data, int size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size_t(size));
  };
  if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) {
    if (error) *error = "cannot encode the PNG";
    return false;
  }
  std::string why;
  if (!WriteFileAtomically(path, png, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  return true;
}

}  // namespace platform
