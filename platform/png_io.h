// Reading and writing PNG files. Only platform/ includes this.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/images.h"

namespace kit::detail {

// Decodes a PNG file; alpha below 128 becomes the key. Empty when the file is
// missing, not a regular file, corrupt, truncated or absurdly large.
std::optional<Image> decodePng(const std::string& path, uint16_t key);
// The same decoding in parts, for the page, which decodes pictures between
// frames: start it (empty on a bad header), continue it for about `seconds`
// at a time until it says it is done, then finish it; finishing decodes what
// is left at once. The picture is decodePng's, or empty where it would fail.
struct PngDecoding;
struct PngDecodingDeleter {
  void operator()(PngDecoding* decoding) const;
};
using PngDecodingPtr = std::unique_ptr<PngDecoding, PngDecodingDeleter>;
PngDecodingPtr startPngDecoding(const std::string& path, uint16_t key);
bool continuePngDecoding(PngDecoding& decoding, double seconds);
std::optional<Image> finishPngDecoding(PngDecoding& decoding);
// A PNG file's width and height from its header alone; empty where decodePng
// would refuse the header.
std::optional<std::pair<int, int>> readPngSize(const std::string& path);
// Writes width x height RGB565 pixels as an 8-bit RGB PNG.
bool encodePng(const std::string& path, const uint16_t* pixels, int width, int height);

}  // namespace kit::detail
