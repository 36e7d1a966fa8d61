#include "platform/decode.h"

#include <SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "platform/files.h"

namespace kit::detail {
namespace {

constexpr size_t kMaxFileBytes = 128u << 20;
constexpr int kMaxChannels = 2;
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 96000;

using Bytes = std::vector<unsigned char>;

bool startsWith(const Bytes& bytes, const char* magic) {
  const size_t n = std::strlen(magic);
  return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

bool tooLong(size_t samples, int rate, int channels) {
  return samples > size_t(rate) * size_t(channels) * kMaxSoundSeconds;
}

bool plausibleFormat(long rate, int channels) {
  return rate >= kMinRate && rate <= kMaxRate && channels >= 1 && channels <= kMaxChannels;
}

// Bytes in memory read like a file, for both decoders.
struct MemoryFile {
  const Bytes* bytes;
  size_t position = 0;

  size_t readInto(void* out, size_t count) {
    const size_t n = std::min(count, bytes->size() - position);
    std::memcpy(out, bytes->data() + position, n);
    position += n;
    return n;
  }
  long seekTo(long offset, int whence) {
    const long base = whence == SEEK_SET   ? 0
                      : whence == SEEK_CUR ? long(position)
                                           : long(bytes->size());
    const long target = base + offset;
    if (target < 0 || size_t(target) > bytes->size()) return -1;
    position = size_t(target);
    return target;
  }
};

// --- MP3 ---

// One MPEG audio frame header; length 0 when it is not a usable header.
struct Mp3Header {
  int version = 0;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  int layer = 0;    // 1, 2 or 3
  int rate = 0;
  size_t length = 0;
  bool freeFormat = false;
};

Mp3Header parseMp3Header(const Bytes& b, size_t at) {
  static const int kBitrates[2][3][16] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
  static const int kRates[4][3] = {
      {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  Mp3Header h;
  if (at + 4 > b.size() || b[at] != 0xFF || (b[at + 1] & 0xE0) != 0xE0) return h;
  const int version = (b[at + 1] >> 3) & 3;
  const int layerBits = (b[at + 1] >> 1) & 3;
  const int bitrateIndex = b[at + 2] >> 4;
  const int rateIndex = (b[at + 2] >> 2) & 3;
  const int padding = (b[at + 2] >> 1) & 1;
  if (version == 1 || layerBits == 0 || bitrateIndex == 15 || rateIndex == 3) return h;
  h.version = version;
  h.layer = 4 - layerBits;
  h.rate = kRates[version][rateIndex];
  if (bitrateIndex == 0) {
    h.freeFormat = true;
    return h;
  }
  const int bitrate = kBitrates[version == 3 ? 0 : 1][h.layer - 1][bitrateIndex] * 1000;
  if (h.layer == 1) {
    h.length = size_t((12 * bitrate / h.rate + padding) * 4);
  } else if (h.layer == 3 && version != 3) {
    h.length = size_t(72 * bitrate / h.rate + padding);
  } else {
    h.length = size_t(144 * bitrate / h.rate + padding);
  }
  return h;
}

bool sameStream(const Mp3Header& a, const Mp3Header& b) {
  return a.version == b.version && a.layer == b.layer && a.rate == b.rate;
}

// What may follow the last frame: tags, or zero padding.
bool mp3Trailer(const Bytes& b, size_t at) {
  for (const char* tag : {"TAG", "APETAGEX", "LYRICSBEGIN", "ID3"}) {
    const size_t n = std::strlen(tag);
    if (at + n <= b.size() && std::memcmp(&b[at], tag, n) == 0) return true;
  }
  return std::all_of(b.begin() + long(at), b.end(), [](unsigned char c) { return c == 0; });
}

// Walks the frames from the first one: false when there is none, when the
// file ends inside a frame (a truncated download) or when anything but tags
// follows the last whole frame (a corrupt file).
bool mp3FramesWhole(const Bytes& b) {
  size_t at = 0;
  while (at + 10 <= b.size() && std::memcmp(&b[at], "ID3", 3) == 0) {
    const size_t size = (size_t(b[at + 6] & 0x7F) << 21) | (size_t(b[at + 7] & 0x7F) << 14) |
                        (size_t(b[at + 8] & 0x7F) << 7) | size_t(b[at + 9] & 0x7F);
    at += 10 + size + ((b[at + 5] & 0x10) ? 10 : 0);
  }
  // Padding after the tag may come before the first frame.
  while (at < b.size() && b[at] == 0) ++at;
  const Mp3Header first = parseMp3Header(b, at);
  if (first.freeFormat) return true;  // frame lengths unknown: trust the decoder
  if (first.length == 0) return false;
  while (at < b.size()) {
    const Mp3Header h = parseMp3Header(b, at);
    if (h.length == 0 || !sameStream(h, first)) return mp3Trailer(b, at);
    if (at + h.length > b.size()) return false;
    at += h.length;
  }
  return true;
}

ssize_t mp3Read(void* file, void* out, size_t count) {
  return ssize_t(static_cast<MemoryFile*>(file)->readInto(out, count));
}
off_t mp3Seek(void* file, off_t offset, int whence) {
  return off_t(static_cast<MemoryFile*>(file)->seekTo(long(offset), whence));
}

// An ID3 tag or a frame's sync bits first.
bool looksLikeMp3(const Bytes& bytes) {
  const bool frameSync = bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
  return startsWith(bytes, "ID3") || frameSync;
}

struct Mp3Deleter {
  void operator()(mpg123_handle* mh) const {
    mpg123_close(mh);
    mpg123_delete(mh);
  }
};
using Mp3Handle = std::unique_ptr<mpg123_handle, Mp3Deleter>;

// Opens whole MPEG audio frames in memory for reading as signed 16-bit
// samples at whatever rate and channels they have; null where it cannot.
Mp3Handle openMp3(const Bytes& bytes, MemoryFile& file) {
  static const bool ready = mpg123_init() == MPG123_OK;
  if (!ready || !mp3FramesWhole(bytes)) return nullptr;
  Mp3Handle handle(mpg123_new(nullptr, nullptr));
  mpg123_handle* mh = handle.get();
  if (mh == nullptr) return nullptr;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  mpg123_format_none(mh);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i) {
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  if (mpg123_replace_reader_handle(mh, mp3Read, mp3Seek, nullptr) != MPG123_OK ||
      mpg123_open_handle(mh, &file) != MPG123_OK) {
    return nullptr;
  }
  return handle;
}

// One read of decoded samples into pcm: false on a fault, true at the end,
// nothing while there is more.
std::optional<bool> readMp3Chunk(mpg123_handle* mh, Pcm& pcm) {
  std::vector<int16_t> chunk(8192);
  size_t done = 0;
  const int err = mpg123_read(mh, chunk.data(), chunk.size() * sizeof(int16_t), &done);
  if (done > 0) {
    if (pcm.channels == 0) return false;
    pcm.samples.insert(pcm.samples.end(), chunk.begin(), chunk.begin() + long(done / 2));
    if (tooLong(pcm.samples.size(), pcm.rate, pcm.channels)) return false;
  }
  if (err == MPG123_NEW_FORMAT) {
    long rate = 0;
    int channels = 0, encoding = 0;
    mpg123_getformat(mh, &rate, &channels, &encoding);
    // A stream that changes its format halfway cannot be played as one.
    if (pcm.channels != 0 && (rate != pcm.rate || channels != pcm.channels)) return false;
    if (encoding != MPG123_ENC_SIGNED_16 || !plausibleFormat(rate, channels)) return false;
    pcm.rate = int(rate);
    pcm.channels = channels;
    return std::nullopt;
  }
  if (err == MPG123_DONE) return true;
  if (err != MPG123_OK) return false;
  return std::nullopt;
}

// --- Ogg Vorbis ---

// Walks the Ogg pages: false when the file ends inside a page, its last page
// does not close the stream (a truncated download) or anything follows it.
bool oggPagesWhole(const Bytes& b) {
  size_t at = 0;
  bool ended = false;
  while (at + 27 <= b.size() && std::memcmp(&b[at], "OggS", 4) == 0) {
    const size_t segments = b[at + 26];
    if (at + 27 + segments > b.size()) return false;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += b[at + 27 + i];
    const size_t next = at + 27 + segments + body;
    if (next > b.size()) return false;
    ended = (b[at + 5] & 0x04) != 0;
    at = next;
  }
  return ended && at == b.size();
}

size_t oggRead(void* out, size_t size, size_t count, void* file) {
  if (size == 0) return 0;
  return static_cast<MemoryFile*>(file)->readInto(out, size * count) / size;
}
int oggSeek(void* file, ogg_int64_t offset, int whence) {
  return static_cast<MemoryFile*>(file)->seekTo(long(offset), whence) < 0 ? -1 : 0;
}
long oggTell(void* file) { return long(static_cast<MemoryFile*>(file)->position); }

const ov_callbacks kOggCallbacks{oggRead, oggSeek, nullptr, oggTell};

// --- The decoder: one for each format, a read at a time ---

// A sound file being decoded into `pcm`, one read at a time, so that the page
// can stop between reads. Decoding whole is this run to its end; each part of
// a long Ogg stream decoded on threads is this run over its stretch.
struct Decoder {
  explicit Decoder(const Bytes& from) : bytes(&from), file{&from} {}
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  ~Decoder() {
    if (ogg) ov_clear(&vf);
  }

  const Bytes* bytes;
  MemoryFile file;
  OggVorbis_File vf{};
  bool ogg = false;            // vf is open
  Mp3Handle mp3;               // or this is
  size_t wanted = SIZE_MAX;    // an Ogg read stops after this many samples
  std::vector<int16_t> chunk;  // an Ogg read's room
  Pcm pcm;
};

// Opens an Ogg Vorbis stream whose pages are whole, in a plausible format and
// not too long.
bool openOgg(Decoder& d) {
  if (!oggPagesWhole(*d.bytes)) return false;
  if (ov_open_callbacks(&d.file, &d.vf, nullptr, 0, kOggCallbacks) != 0) return false;
  d.ogg = true;
  d.chunk.resize(8192);
  const vorbis_info* info = ov_info(&d.vf, -1);
  if (info == nullptr || !plausibleFormat(info->rate, info->channels)) return false;
  d.pcm.rate = int(info->rate);
  d.pcm.channels = info->channels;
  const ogg_int64_t total = ov_pcm_total(&d.vf, -1);
  return total > 0 && total <= ogg_int64_t(d.pcm.rate) * kMaxSoundSeconds;
}

// One read of an Ogg stream: false on a fault, true at the end (or once
// `wanted` samples are in), nothing while there is more.
std::optional<bool> readOgg(Decoder& d) {
  const size_t room = std::min(d.chunk.size(), d.wanted - d.pcm.samples.size());
  if (room == 0) return true;
  int section = 0;
  const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
  const long got = ov_read(&d.vf, reinterpret_cast<char*>(d.chunk.data()),
                           int(room * sizeof(int16_t)), bigEndian, 2, 1, &section);
  if (got == 0) return true;
  const vorbis_info* now = ov_info(&d.vf, section);
  // Holes, bad links and chained streams of another format all fail.
  if (got < 0 || now == nullptr || now->rate != d.pcm.rate || now->channels != d.pcm.channels) {
    return false;
  }
  d.pcm.samples.insert(d.pcm.samples.end(), d.chunk.data(), d.chunk.data() + got / 2);
  if (tooLong(d.pcm.samples.size(), d.pcm.rate, d.pcm.channels)) return false;
  return std::nullopt;
}

// Opens the decoder of the file's format, told by its first bytes.
bool openDecoder(Decoder& d) {
  if (startsWith(*d.bytes, "OggS")) return openOgg(d);
  if (!looksLikeMp3(*d.bytes)) return false;
  d.mp3 = openMp3(*d.bytes, d.file);
  return d.mp3 != nullptr;
}

std::optional<bool> readSome(Decoder& d) {
  return d.mp3 ? readMp3Chunk(d.mp3.get(), d.pcm) : readOgg(d);
}

// True when the decoder ends well.
bool runToEnd(Decoder& d) {
  std::optional<bool> end;
  while (!(end = readSome(d))) {
  }
  return *end;
}

// A stream this long is decoded in parts on threads of their own.
constexpr ogg_int64_t kPartFrames = 1 << 18;

// A single long stream of `total` frames decoded in `parts` stretches at
// once, each a decoder of its own that seeks to its first frame (Vorbis seeks
// are exact to the sample) and stops after its last. Empty on any fault, also
// when the stream does not end after `total` frames.
std::optional<Pcm> decodeOggParts(const Bytes& bytes, ogg_int64_t total, int parts) {
  std::vector<std::optional<Pcm>> decoded(static_cast<size_t>(parts));
  const auto decodePart = [&](int i) {
    const ogg_int64_t from = total * i / parts, to = total * (i + 1) / parts;
    Decoder d(bytes);
    if (!openOgg(d) || (from != 0 && ov_pcm_seek(&d.vf, from) != 0)) return;
    const size_t wanted = size_t(to - from) * size_t(d.pcm.channels);
    // The first part's samples become the whole sound's; the last part reads
    // on to the end of the stream, which must come after its stretch.
    d.pcm.samples.reserve(i == 0 ? size_t(total) * size_t(d.pcm.channels) : wanted);
    if (i + 1 < parts) d.wanted = wanted;
    if (runToEnd(d) && d.pcm.samples.size() == wanted) decoded[size_t(i)] = std::move(d.pcm);
  };
  std::vector<std::thread> helpers;
  for (int i = 1; i < parts; ++i) helpers.emplace_back(decodePart, i);
  decodePart(0);
  for (std::thread& helper : helpers) helper.join();
  if (std::find(decoded.begin(), decoded.end(), std::nullopt) != decoded.end()) {
    return std::nullopt;
  }
  Pcm pcm = std::move(*decoded[0]);
  for (size_t i = 1; i < decoded.size(); ++i) {
    pcm.samples.insert(pcm.samples.end(), decoded[i]->samples.begin(), decoded[i]->samples.end());
  }
  return pcm;
}

// --- The resampler: one, however the samples come ---

// Samples made interleaved stereo at `rate` as they come, in pieces of
// kConvertFrames: always the same pieces, so converting as the samples come
// gives what converting them all at once gives, and no single call sees more
// than an int's worth of bytes.
constexpr size_t kConvertFrames = 32768;

struct Conversion {
  Conversion() = default;
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;
  ~Conversion() {
    if (stream != nullptr) SDL_FreeAudioStream(stream);
  }

  SDL_AudioStream* stream = nullptr;
  size_t fed = 0;  // samples handed to the stream
  std::vector<int16_t> out;
};

// Whether samples of pcm's format need the resampler to be stereo at `rate`.
bool needsConversion(const Pcm& pcm, int rate) { return pcm.channels != 2 || pcm.rate != rate; }

bool startConversion(Conversion& c, const Pcm& pcm, int rate) {
  c.stream = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(pcm.channels), pcm.rate, AUDIO_S16SYS, 2, rate);
  return c.stream != nullptr;
}

bool drain(Conversion& c) {
  std::vector<int16_t> chunk(16384);
  for (;;) {
    const int got = SDL_AudioStreamGet(c.stream, chunk.data(), int(chunk.size() * 2));
    if (got <= 0) return got == 0;
    c.out.insert(c.out.end(), chunk.begin(), chunk.begin() + got / 2);
  }
}

// Hands the stream every whole piece of pcm not yet fed; with `last` the rest
// too.
bool feed(Conversion& c, const Pcm& pcm, bool last) {
  const size_t piece = size_t(pcm.channels) * kConvertFrames;
  while (pcm.samples.size() - c.fed >= piece || (last && c.fed < pcm.samples.size())) {
    const size_t n = std::min(piece, pcm.samples.size() - c.fed);
    if (SDL_AudioStreamPut(c.stream, pcm.samples.data() + c.fed, int(n * 2)) != 0 || !drain(c)) {
      return false;
    }
    c.fed += n;
  }
  return true;
}

// The rest of pcm, then the tail: the resampler holds back the last few
// hundred frames even when flushed, so silence is pushed after the sound and
// the result cut to its exact length. Empty on a fault.
std::vector<int16_t> finishConversion(Conversion& c, const Pcm& pcm, int rate) {
  const std::vector<int16_t> silence(size_t(pcm.channels) * 4096, 0);
  const bool ok = feed(c, pcm, true) &&
                  SDL_AudioStreamPut(c.stream, silence.data(), int(silence.size() * 2)) == 0 &&
                  SDL_AudioStreamFlush(c.stream) == 0 && drain(c);
  if (!ok) return {};
  const size_t inFrames = pcm.samples.size() / size_t(pcm.channels);
  const size_t outFrames =
      size_t((uint64_t(inFrames) * uint64_t(rate) + uint64_t(pcm.rate) / 2) / uint64_t(pcm.rate));
  c.out.resize(outFrames * 2, 0);
  return std::move(c.out);
}

}  // namespace

std::optional<Pcm> decodeOggInParts(const Bytes& bytes, int parts) {
  Decoder whole(bytes);
  if (!openOgg(whole)) return std::nullopt;
  const ogg_int64_t total = ov_pcm_total(&whole.vf, -1);
  // In parts when long enough; anything odd is decoded again from the start
  // in one go, which decides what the sound is.
  if (parts > 1 && ov_streams(&whole.vf) == 1 && total >= kPartFrames) {
    if (std::optional<Pcm> pcm = decodeOggParts(bytes, total, parts)) return pcm;
  }
  whole.pcm.samples.reserve(size_t(total) * size_t(whole.pcm.channels));
  if (!runToEnd(whole) || whole.pcm.samples.empty()) return std::nullopt;
  return std::move(whole.pcm);
}

std::optional<Pcm> decodeSoundBytes(const Bytes& bytes) {
#ifdef __EMSCRIPTEN__
  constexpr int kOggParts = 1;  // the browser build has no threads
#else
  constexpr int kOggParts = 2;
#endif
  if (startsWith(bytes, "OggS")) return decodeOggInParts(bytes, kOggParts);
  Decoder d(bytes);
  if (!openDecoder(d) || !runToEnd(d) || d.pcm.samples.empty()) return std::nullopt;
  return std::move(d.pcm);
}

std::optional<Pcm> decodeSoundFile(const std::string& path) {
  const std::optional<Bytes> bytes = readWholeFile(assetPath(path), kMaxFileBytes);
  if (!bytes) return std::nullopt;
  return decodeSoundBytes(*bytes);
}

std::vector<int16_t> convertToStereo(const Pcm& pcm, int rate) {
  if (!needsConversion(pcm, rate)) return pcm.samples;
  Conversion c;
  if (!startConversion(c, pcm, rate)) return {};
  c.out.reserve(pcm.samples.size() / size_t(pcm.channels) * 2 + 16384);
  return finishConversion(c, pcm, rate);
}

// --- A sound in slices: the decoder and the resampler, a read at a time ---

struct SlicedSound {
  SlicedSound(Bytes file, int asked) : bytes(std::move(file)), rate(asked) {}

  Bytes bytes;
  int rate;                              // the rate asked for
  std::optional<Decoder> decoder;        // until done
  std::optional<Conversion> conversion;  // once the format is known, if needed
  bool done = false;
  std::vector<int16_t> out;
};

void SlicedSoundDeleter::operator()(SlicedSound* sound) const { delete sound; }

namespace {

// Converts what the last read brought, once the format is known.
bool convertSoFar(SlicedSound& s) {
  const Pcm& pcm = s.decoder->pcm;
  if (pcm.channels == 0 || !needsConversion(pcm, s.rate)) return true;
  if (!s.conversion) {
    s.conversion.emplace();
    if (!startConversion(*s.conversion, pcm, s.rate)) return false;
  }
  return feed(*s.conversion, pcm, false);
}

void finish(SlicedSound& s, bool ok) {
  Pcm& pcm = s.decoder->pcm;
  ok = ok && !pcm.samples.empty();
  if (ok && needsConversion(pcm, s.rate)) {
    if (!s.conversion) {
      s.conversion.emplace();
      ok = startConversion(*s.conversion, pcm, s.rate);
    }
    if (ok) s.out = finishConversion(*s.conversion, pcm, s.rate);
  } else if (ok) {
    s.out = std::move(pcm.samples);
  }
  if (!ok) s.out.clear();
  s.decoder.reset();
  s.conversion.reset();
  s.done = true;
}

}  // namespace

SlicedSoundPtr startSlicedSound(std::vector<unsigned char> bytes, int rate) {
  return SlicedSoundPtr(new SlicedSound(std::move(bytes), rate));
}

bool decodeSlice(SlicedSound& s, double seconds) {
  if (s.done) return true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  if (!s.decoder) {
    s.decoder.emplace(s.bytes);
    if (!openDecoder(*s.decoder)) {
      finish(s, false);
      return true;
    }
  }
  do {
    std::optional<bool> end = readSome(*s.decoder);
    if (!end && !convertSoFar(s)) end = false;
    if (end) {
      finish(s, *end);
      return true;
    }
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

std::vector<int16_t> takeSlicedSamples(SlicedSound& sound) { return std::move(sound.out); }

}  // namespace kit::detail
