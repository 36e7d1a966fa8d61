// PNG decoding into RGB565 and the back buffer's PNG encoding, with libpng.
// libpng reports errors by longjmp, so the functions that call setjmp hold no
// C++ objects of their own: everything lives in a PngJob built beforehand.
#include "platform/png_io.h"

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>

#include "platform/draw.h"
#include "platform/files.h"
#include "platform/kit.h"
#include "platform/kit_control.h"
#include "platform/rgb565.h"

namespace kit::detail {
namespace {

// Anything larger is not one of our pictures; refusing it keeps a forged
// header from asking for gigabytes.
constexpr uint64_t kMaxPixels = 16u * 1024 * 1024;

void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

struct PngJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int channels = 0;                   // 3: RGB, 4: RGBA
  int passes = 1;                     // seven for an interlaced picture
  std::unique_ptr<png_byte[]> bytes;  // left uninitialised: libpng fills it all
  std::vector<png_bytep> rows;
};

// Reads the header and sets up RGB8 output, or RGBA8 for a picture with any
// transparency. False on any error or on a picture too large to be ours.
bool readHeader(PngJob& job) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_read_info(job.png, job.info);
  job.width = png_get_image_width(job.png, job.info);
  job.height = png_get_image_height(job.png, job.info);
  if (job.width == 0 || job.height == 0) return false;
  if (uint64_t{job.width} * job.height > kMaxPixels) return false;
  const bool alpha = (png_get_color_type(job.png, job.info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                     png_get_valid(job.png, job.info, PNG_INFO_tRNS) != 0;
  job.channels = alpha ? 4 : 3;
  png_set_expand(job.png);
  png_set_strip_16(job.png);
  png_set_gray_to_rgb(job.png);
  job.passes = png_set_interlace_handling(job.png);
  png_read_update_info(job.png, job.info);
  return png_get_rowbytes(job.png, job.info) == size_t{job.width} * job.channels;
}

// Reads rows [from, to) of every pass: png_read_image's reading, in parts.
bool readRows(PngJob& job, uint64_t from, uint64_t to) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  for (uint64_t row = from; row < to; ++row) {
    png_read_row(job.png, job.rows[row % job.height], nullptr);
  }
  return true;
}

bool readEnd(PngJob& job) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_read_end(job.png, nullptr);
  return true;
}

bool writeRows(png_structp png, png_infop info, FILE* file, png_bytepp rows, int width,
               int height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

uint16_t to565(const png_byte* p) {
  return static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
}

}  // namespace

namespace {

// Opens a PNG file and reads its header into the job; the file stays open
// for the rows.
bool startPng(const std::string& path, File& file, PngJob& job) {
  const std::string fileName = assetPath(path);
  if (!isRegularFile(fileName)) return false;
  file.reset(openFile(fileName, "rb"));
  if (!file) return false;
  png_byte signature[8];
  if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    return false;
  }
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  if (!job.png) return false;
  job.info = png_create_info_struct(job.png);
  if (!job.info) return false;
  png_init_io(job.png, file.get());
  png_set_sig_bytes(job.png, 8);
  return readHeader(job);
}

void endPng(PngJob& job) {
  if (job.png) png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
}

}  // namespace

// A picture being decoded: its file stays open between the parts, and each
// row becomes RGB565 as it is read for the last time, so that finishing
// costs nothing.
struct PngDecoding {
  File file;
  PngJob job;
  Image image;
  uint64_t rowsRead = 0;  // over all passes
  bool failed = false;
  ~PngDecoding() { endPng(job); }
};

namespace {

// Rows [from, to) of every pass; those of the last pass are final.
void convertRows(PngDecoding& decoding, uint64_t from, uint64_t to) {
  const PngJob& job = decoding.job;
  const uint64_t lastPass = uint64_t{job.height} * (job.passes - 1);
  for (uint64_t row = std::max(from, lastPass); row < to; ++row) {
    const png_uint_32 y = static_cast<png_uint_32>(row - lastPass);
    const png_byte* p = job.rows[y];
    uint16_t* pixel = &decoding.image.pixels[size_t{y} * job.width];
    uint16_t* const end = pixel + job.width;
    if (job.channels == 3) {
      for (; pixel != end; ++pixel, p += 3) *pixel = to565(p);
    } else {
      for (; pixel != end; ++pixel, p += 4) *pixel = p[3] < 128 ? decoding.image.key : to565(p);
    }
  }
}

}  // namespace

void PngDecodingDeleter::operator()(PngDecoding* decoding) const { delete decoding; }

PngDecodingPtr startPngDecoding(const std::string& path, uint16_t key) {
  PngDecodingPtr decoding(new PngDecoding);
  PngJob& job = decoding->job;
  if (!startPng(path, decoding->file, job)) return nullptr;
  Image& image = decoding->image;
  image.width = static_cast<int>(job.width);
  image.height = static_cast<int>(job.height);
  image.key = key;
  image.pixels.resize(size_t{job.width} * job.height);
  const size_t rowBytes = size_t{job.width} * job.channels;
  job.bytes.reset(new png_byte[rowBytes * job.height]);
  job.rows.resize(job.height);
  for (png_uint_32 y = 0; y < job.height; ++y) job.rows[y] = job.bytes.get() + y * rowBytes;
  return decoding;
}

bool continuePngDecoding(PngDecoding& decoding, double seconds) {
  PngJob& job = decoding.job;
  const uint64_t total = uint64_t{job.height} * job.passes;
  const auto start = std::chrono::steady_clock::now();
  // A look at the clock after every row: a row of a wide strip is
  // already most of a millisecond on a phone.
  while (!decoding.failed && decoding.rowsRead < total) {
    const uint64_t to = decoding.rowsRead + 1;
    decoding.failed = !readRows(job, decoding.rowsRead, to);
    if (!decoding.failed) convertRows(decoding, decoding.rowsRead, to);
    decoding.rowsRead = to;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >=
        seconds) {
      break;
    }
  }
  return decoding.failed || decoding.rowsRead == total;
}

std::optional<Image> finishPngDecoding(PngDecoding& decoding) {
  continuePngDecoding(decoding, std::numeric_limits<double>::infinity());
  if (decoding.failed || !readEnd(decoding.job)) return std::nullopt;
  return std::move(decoding.image);
}

std::optional<Image> decodePng(const std::string& path, uint16_t key) {
  const PngDecodingPtr decoding = startPngDecoding(path, key);
  if (!decoding) return std::nullopt;
  return finishPngDecoding(*decoding);
}

std::optional<std::pair<int, int>> readPngSize(const std::string& path) {
  File file;
  PngJob job;
  std::optional<std::pair<int, int>> size;
  if (startPng(path, file, job)) size.emplace(int(job.width), int(job.height));
  endPng(job);
  return size;
}

bool encodePng(const std::string& path, const uint16_t* pixels, int width, int height) {
  std::vector<png_byte> rgb(size_t(width) * height * 3);
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) {
    rows[y] = rgb.data() + size_t(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      const kit::Rgb888 c = kit::ExpandRgb565(pixels[y * width + x]);
      png_byte* p = rows[y] + x * 3;
      p[0] = c.red;
      p[1] = c.green;
      p[2] = c.blue;
    }
  }
  File file(openFile(path, "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  const bool written = info && writeRows(png, info, file.get(), rows.data(), width, height);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return std::fclose(file.release()) == 0 && written;
}

}  // namespace kit::detail

namespace kit {

bool WriteBackBufferPng(const std::string& path) {
  return detail::encodePng(path, detail::backPixels(), detail::kWidth, detail::kHeight);
}

}  // namespace kit
