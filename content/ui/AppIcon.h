// The application icon: the spinning pistol over the game's sky with a coin, as RGBA pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace trubelix::content {

/// A size × size picture, top row first, RGBA8 with straight alpha (transparent corners).
std::vector<uint8_t> PaintAppIcon(int size);

}  // namespace trubelix::content
