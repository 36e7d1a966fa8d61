// Reading and writing PNG files. Only platform/ includes this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/images.h"

namespace kit::detail {

// Decodes a PNG file; alpha below 128 becomes the key. Empty when the file is
// missing, not a regular file, corrupt, truncated or absurdly large.
std::optional<Image> decodePng(const std::string& path, uint16_t key);
// Writes width x height RGB565 pixels as an 8-bit RGB PNG.
bool encodePng(const std::string& path, const uint16_t* pixels, int width, int height);

}  // namespace kit::detail
