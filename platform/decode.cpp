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

std::optional<Pcm> decodeMp3(const Bytes& bytes) {
  MemoryFile file{&bytes};
  const Mp3Handle handle = openMp3(bytes, file);
  if (!handle) return std::nullopt;
  Pcm pcm;
  std::optional<bool> end;
  while (!(end = readMp3Chunk(handle.get(), pcm))) {
  }
  if (!*end || pcm.samples.empty()) return std::nullopt;
  return pcm;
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

// A stream this long is decoded in parts on threads of their own.
constexpr ogg_int64_t kPartFrames = 1 << 18;

// Reads a stream in the given format from frame `from` on and hands its
// samples to `take` chunk by chunk: `count` frames (then, if `thenEnd`, the
// stream must end), or everything to the end when `count` < 0. False on any
// fault.
template <typename Take>
bool readOggFrames(const Bytes& bytes, ogg_int64_t from, ogg_int64_t count, bool thenEnd, int rate,
                   int channels, Take take) {
  MemoryFile file{&bytes};
  OggVorbis_File vf;
  if (ov_open_callbacks(&file, &vf, nullptr, 0, kOggCallbacks) != 0) return false;
  bool ok = from == 0 || ov_pcm_seek(&vf, from) == 0;
  const size_t wanted = count < 0 ? SIZE_MAX : size_t(count) * size_t(channels);
  size_t done = 0;
  std::vector<int16_t> chunk(8192);
  const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
  const auto read = [&](size_t room, int& section) {
    return ov_read(&vf, reinterpret_cast<char*>(chunk.data()), int(room * sizeof(int16_t)),
                   bigEndian, 2, 1, &section);
  };
  while (ok && done < wanted) {
    int section = 0;
    const long got = read(std::min(chunk.size(), wanted - done), section);
    if (got == 0) break;
    const vorbis_info* now = ov_info(&vf, section);
    // Holes, bad links and chained streams of another format all fail.
    ok = got > 0 && now != nullptr && now->rate == rate && now->channels == channels;
    if (ok) {
      take(chunk.data(), size_t(got / 2));
      done += size_t(got / 2);
      ok = !tooLong(done, rate, channels);
    }
  }
  if (count >= 0) {
    int section = 0;
    ok = ok && done == wanted && (!thenEnd || read(chunk.size(), section) == 0);
  }
  ov_clear(&vf);
  return ok;
}

// A single long stream of `total` frames decoded in `parts` stretches at
// once, each part seeking to its first frame (Vorbis seeks are exact to the
// sample) and writing its own stretch of `samples`. False on any fault,
// also when the stream does not end after `total` frames.
bool decodeOggParts(const Bytes& bytes, ogg_int64_t total, int parts, int rate, int channels,
                    std::vector<int16_t>& samples) {
  samples.assign(size_t(total) * size_t(channels), 0);
  std::vector<char> ok(static_cast<size_t>(parts), 0);
  const auto decodePart = [&](int i) {
    const ogg_int64_t from = total * i / parts, to = total * (i + 1) / parts;
    int16_t* out = samples.data() + size_t(from) * size_t(channels);
    ok[size_t(i)] = readOggFrames(
        bytes, from, to - from, i + 1 == parts, rate, channels,
        [&out](const int16_t* chunk, size_t n) { out = std::copy(chunk, chunk + n, out); });
  };
  std::vector<std::thread> helpers;
  for (int i = 1; i < parts; ++i) helpers.emplace_back(decodePart, i);
  decodePart(0);
  for (std::thread& helper : helpers) helper.join();
  return std::find(ok.begin(), ok.end(), 0) == ok.end();
}

}  // namespace

std::optional<Pcm> decodeOggInParts(const Bytes& bytes, int parts) {
  if (!oggPagesWhole(bytes)) return std::nullopt;
  MemoryFile file{&bytes};
  OggVorbis_File vf;
  if (ov_open_callbacks(&file, &vf, nullptr, 0, kOggCallbacks) != 0) return std::nullopt;
  const vorbis_info* info = ov_info(&vf, -1);
  const bool plausible = info != nullptr && plausibleFormat(info->rate, info->channels);
  Pcm pcm;
  pcm.rate = plausible ? int(info->rate) : 0;
  pcm.channels = plausible ? info->channels : 0;
  const ogg_int64_t total = ov_pcm_total(&vf, -1);
  const bool single = ov_streams(&vf) == 1;
  ov_clear(&vf);
  if (!plausible || total <= 0 || total > ogg_int64_t(pcm.rate) * kMaxSoundSeconds) {
    return std::nullopt;
  }
  // In parts when long enough; anything odd is decoded again from the start
  // in one go, which decides what the sound is.
  const bool inParts = parts > 1 && single && total >= kPartFrames &&
                       decodeOggParts(bytes, total, parts, pcm.rate, pcm.channels, pcm.samples);
  if (!inParts) {
    pcm.samples.clear();
    pcm.samples.reserve(size_t(total) * size_t(pcm.channels));
    const bool ok = readOggFrames(bytes, 0, -1, true, pcm.rate, pcm.channels,
                                  [&pcm](const int16_t* chunk, size_t n) {
                                    pcm.samples.insert(pcm.samples.end(), chunk, chunk + n);
                                  });
    if (!ok) return std::nullopt;
  }
  if (pcm.samples.empty()) return std::nullopt;
  return pcm;
}

std::optional<Pcm> decodeSoundBytes(const Bytes& bytes) {
#ifdef __EMSCRIPTEN__
  // The browser build has no threads.
  if (startsWith(bytes, "OggS")) return decodeOggInParts(bytes, 1);
#else
  if (startsWith(bytes, "OggS")) return decodeOggInParts(bytes, 2);
#endif
  if (looksLikeMp3(bytes)) return decodeMp3(bytes);
  return std::nullopt;
}

std::optional<Pcm> decodeSoundFile(const std::string& path) {
  const std::optional<Bytes> bytes = readWholeFile(assetPath(path), kMaxFileBytes);
  if (!bytes) return std::nullopt;
  return decodeSoundBytes(*bytes);
}

std::vector<int16_t> convertToStereo(const Pcm& pcm, int rate) {
  if (pcm.channels == 2 && pcm.rate == rate) return pcm.samples;
  SDL_AudioStream* stream =
      SDL_NewAudioStream(AUDIO_S16SYS, Uint8(pcm.channels), pcm.rate, AUDIO_S16SYS, 2, rate);
  if (stream == nullptr) return {};
  const size_t inFrames = pcm.samples.size() / size_t(pcm.channels);
  const size_t outFrames =
      size_t((uint64_t(inFrames) * uint64_t(rate) + uint64_t(pcm.rate) / 2) / uint64_t(pcm.rate));
  std::vector<int16_t> out;
  out.reserve(outFrames * 2 + 16384);
  std::vector<int16_t> chunk(16384);
  const auto drain = [&] {
    for (;;) {
      const int got = SDL_AudioStreamGet(stream, chunk.data(), int(chunk.size() * 2));
      if (got <= 0) return got == 0;
      out.insert(out.end(), chunk.begin(), chunk.begin() + got / 2);
    }
  };
  // In pieces, so no single call sees more than an int's worth of bytes.
  const size_t piece = size_t(pcm.channels) * 32768;
  bool ok = true;
  for (size_t at = 0; ok && at < pcm.samples.size(); at += piece) {
    const size_t n = std::min(piece, pcm.samples.size() - at);
    ok = SDL_AudioStreamPut(stream, pcm.samples.data() + at, int(n * 2)) == 0 && drain();
  }
  // The resampler holds back the last few hundred frames even when flushed:
  // push silence after the sound and cut the result to its exact length.
  const std::vector<int16_t> silence(size_t(pcm.channels) * 4096, 0);
  ok = ok && SDL_AudioStreamPut(stream, silence.data(), int(silence.size() * 2)) == 0 &&
       SDL_AudioStreamFlush(stream) == 0 && drain();
  SDL_FreeAudioStream(stream);
  if (!ok) return {};
  out.resize(outFrames * 2, 0);
  return out;
}

}  // namespace kit::detail

// --- A sound in slices ---

namespace kit::detail {

struct SlicedSound {
  Bytes bytes;
  int rate = 0;  // the rate asked for
  MemoryFile file{&bytes};
  OggVorbis_File vf{};
  bool ogg = false;  // vf is open
  Mp3Handle mp3;     // or this is
  bool started = false;
  bool done = false;
  Pcm pcm;
  SDL_AudioStream* stream = nullptr;  // while converting
  size_t fed = 0;                     // samples of pcm handed to the stream
  std::vector<int16_t> out;
};

void SlicedSoundDeleter::operator()(SlicedSound* sound) const {
  if (sound->ogg) ov_clear(&sound->vf);
  if (sound->stream != nullptr) SDL_FreeAudioStream(sound->stream);
  delete sound;
}

namespace {

// convertToStereo's steps, taken as the samples come: the same pieces in the
// same order, so the same result.
constexpr size_t kConvertFrames = 32768;

bool drainStream(SlicedSound& s) {
  std::vector<int16_t> chunk(16384);
  for (;;) {
    const int got = SDL_AudioStreamGet(s.stream, chunk.data(), int(chunk.size() * 2));
    if (got <= 0) return got == 0;
    s.out.insert(s.out.end(), chunk.begin(), chunk.begin() + got / 2);
  }
}

bool feedStream(SlicedSound& s, bool last) {
  const size_t piece = size_t(s.pcm.channels) * kConvertFrames;
  while (s.pcm.samples.size() - s.fed >= piece || (last && s.fed < s.pcm.samples.size())) {
    const size_t n = std::min(piece, s.pcm.samples.size() - s.fed);
    if (SDL_AudioStreamPut(s.stream, s.pcm.samples.data() + s.fed, int(n * 2)) != 0 ||
        !drainStream(s)) {
      return false;
    }
    s.fed += n;
  }
  return true;
}

void finish(SlicedSound& s, bool ok) {
  ok = ok && !s.pcm.samples.empty();
  if (ok && s.stream != nullptr) {
    const std::vector<int16_t> silence(size_t(s.pcm.channels) * 4096, 0);
    ok = feedStream(s, true) &&
         SDL_AudioStreamPut(s.stream, silence.data(), int(silence.size() * 2)) == 0 &&
         SDL_AudioStreamFlush(s.stream) == 0 && drainStream(s);
    const size_t inFrames = s.pcm.samples.size() / size_t(s.pcm.channels);
    const size_t outFrames = size_t(
        (uint64_t(inFrames) * uint64_t(s.rate) + uint64_t(s.pcm.rate) / 2) / uint64_t(s.pcm.rate));
    s.out.resize(outFrames * 2, 0);
  } else if (ok) {
    s.out = std::move(s.pcm.samples);
  }
  if (!ok) s.out.clear();
  s.pcm.samples = {};
  if (s.ogg) ov_clear(&s.vf);
  s.ogg = false;
  s.mp3.reset();
  if (s.stream != nullptr) SDL_FreeAudioStream(s.stream);
  s.stream = nullptr;
  s.done = true;
}

// The resampler for a sound that is not already stereo at the rate asked
// for, once its format is known.
bool openStream(SlicedSound& s) {
  if (s.stream != nullptr || s.pcm.channels == 0) return true;
  if (s.pcm.channels == 2 && s.pcm.rate == s.rate) return true;
  s.stream =
      SDL_NewAudioStream(AUDIO_S16SYS, Uint8(s.pcm.channels), s.pcm.rate, AUDIO_S16SYS, 2, s.rate);
  return s.stream != nullptr;
}

// Opens the stream with decodeOggInParts' checks.
bool openOgg(SlicedSound& s) {
  if (!oggPagesWhole(s.bytes)) return false;
  if (ov_open_callbacks(&s.file, &s.vf, nullptr, 0, kOggCallbacks) != 0) return false;
  s.ogg = true;
  const vorbis_info* info = ov_info(&s.vf, -1);
  if (info == nullptr || !plausibleFormat(info->rate, info->channels)) return false;
  s.pcm.rate = int(info->rate);
  s.pcm.channels = info->channels;
  const ogg_int64_t total = ov_pcm_total(&s.vf, -1);
  if (total <= 0 || total > ogg_int64_t(s.pcm.rate) * kMaxSoundSeconds) return false;
  s.pcm.samples.reserve(size_t(total) * size_t(s.pcm.channels));
  return openStream(s);
}

// Opens the sound with decodeMp3's checks.
bool openMp3Part(SlicedSound& s) {
  if (!looksLikeMp3(s.bytes)) return false;
  s.mp3 = openMp3(s.bytes, s.file);
  return s.mp3 != nullptr;
}

// decodeMp3's loop, one read at a time, converting as the samples come.
std::optional<bool> readMp3Part(SlicedSound& s) {
  const std::optional<bool> end = readMp3Chunk(s.mp3.get(), s.pcm);
  if (end) return end;
  if (!openStream(s)) return false;
  if (s.stream != nullptr && !feedStream(s, false)) return false;
  return std::nullopt;
}

// readOggFrames' loop, one packet at a time; false on a fault, true at the
// end, nothing while there is more.
std::optional<bool> readOggPacket(SlicedSound& s) {
  std::vector<int16_t> chunk(8192);
  int section = 0;
  const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
  const long got = ov_read(&s.vf, reinterpret_cast<char*>(chunk.data()),
                           int(chunk.size() * sizeof(int16_t)), bigEndian, 2, 1, &section);
  if (got == 0) return true;
  const vorbis_info* now = ov_info(&s.vf, section);
  if (got < 0 || now == nullptr || now->rate != s.pcm.rate || now->channels != s.pcm.channels) {
    return false;
  }
  s.pcm.samples.insert(s.pcm.samples.end(), chunk.data(), chunk.data() + got / 2);
  if (tooLong(s.pcm.samples.size(), s.pcm.rate, s.pcm.channels)) return false;
  if (s.stream != nullptr && !feedStream(s, false)) return false;
  return std::nullopt;
}

}  // namespace

SlicedSoundPtr startSlicedSound(std::vector<unsigned char> bytes, int rate) {
  SlicedSoundPtr sound(new SlicedSound);
  sound->bytes = std::move(bytes);
  sound->rate = rate;
  return sound;
}

bool decodeSlice(SlicedSound& s, double seconds) {
  if (s.done) return true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  if (!s.started) {
    s.started = true;
    if (!(startsWith(s.bytes, "OggS") ? openOgg(s) : openMp3Part(s))) {
      finish(s, false);
      return true;
    }
  }
  do {
    const std::optional<bool> end = s.mp3 ? readMp3Part(s) : readOggPacket(s);
    if (end) {
      finish(s, *end);
      return true;
    }
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

std::vector<int16_t> takeSlicedSamples(SlicedSound& sound) { return std::move(sound.out); }

}  // namespace kit::detail
