// Sound files into 16-bit PCM: MP3 and Ogg Vorbis, told apart by their first
// bytes; and PCM into the audio device's format. Each format has one decoder,
// which reads a little at a time: decoding whole runs it to its end, the page
// runs it a slice at a time, and a long Ogg stream can run it on threads over
// stretches of its own. One resampler converts, whichever way.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit::detail {

// Longer sounds are refused, so a hostile file cannot exhaust memory; so
// is anything but mono or stereo at 8000 to 96000 Hz.
constexpr int kMaxSoundSeconds = 600;

// Interleaved signed 16-bit samples, native byte order.
struct Pcm {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;
};

// The whole file's samples; nothing for a missing, unreadable, empty,
// truncated, corrupt, overlong or unknown file.
std::optional<Pcm> decodeSoundFile(const std::string& path);
std::optional<Pcm> decodeSoundBytes(const std::vector<unsigned char>& bytes);
// An Ogg Vorbis stream; a long one in `parts` stretches decoded at once on
// as many threads (the decoder run over each), with the same samples as in
// one go.
std::optional<Pcm> decodeOggInParts(const std::vector<unsigned char>& bytes, int parts);

// The samples as interleaved 16-bit stereo at the given rate; empty when
// they cannot be converted.
std::vector<int16_t> convertToStereo(const Pcm& pcm, int rate);

// A sound file decoded and converted a slice at a time, for the page, which
// has no threads and must not stand still while its music decodes: the same
// samples as decodeSoundBytes and convertToStereo give in one go.
struct SlicedSound;
struct SlicedSoundDeleter {
  void operator()(SlicedSound* sound) const;
};
using SlicedSoundPtr = std::unique_ptr<SlicedSound, SlicedSoundDeleter>;

SlicedSoundPtr startSlicedSound(std::vector<unsigned char> bytes, int rate);
// Decodes for about `seconds` of wall time; true once the sound is done.
bool decodeSlice(SlicedSound& sound, double seconds);
// The finished sound as 16-bit stereo at the rate asked for; empty when the
// file could not be decoded.
std::vector<int16_t> takeSlicedSamples(SlicedSound& sound);

}  // namespace kit::detail
