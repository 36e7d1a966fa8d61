// Sounds: loading, starting and freeing them, the mixer fed to the audio
// output (audio_output.h), and the headless mixing at each presented frame.
#include "platform/sound.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/asset_loading.h"
#include "platform/audio_output.h"
#include "platform/decode.h"
#include "platform/kit.h"
#include "platform/kit_control.h"
#include "platform/mixer.h"

namespace kit::detail {
namespace {

constexpr int kHeadlessRate = 44100;
constexpr int kHeadlessFrames = kHeadlessRate / 60;
constexpr int kMaxBuffers = 16;

struct Audio {
  bool open = false;  // between InitKit and EndKit
  bool headless = false;
  SDL_AudioDeviceID device = 0;
  int rate = kHeadlessRate;
  int lastHandle = 0;                // handles keep counting across sessions
  MixerSounds sounds;                // shared with the callback: under the device lock
  std::map<int, std::string> paths;  // game thread only, like the rest below
  std::vector<std::string> started;  // headless only: no one reads it in the game
  std::function<void(const int16_t*, int)> sink;
  MixVolumes volumes;  // under the device lock
};

// Never destroyed: sound references released at program exit still call
// FreeSound after every other static may be gone.
Audio& audio() {
  static Audio* const state = new Audio;
  return *state;
}

// The device lock, when there is a device (and so an audio thread).
struct DeviceLock {
  explicit DeviceLock(SDL_AudioDeviceID id) : device(id) {
    if (device != 0) SDL_LockAudioDevice(device);
  }
  ~DeviceLock() {
    if (device != 0) SDL_UnlockAudioDevice(device);
  }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;
  SDL_AudioDeviceID device;
};

int nextHandle(Audio& a) {
  a.lastHandle = a.lastHandle == INT_MAX ? 1 : a.lastHandle + 1;
  return a.lastHandle;
}

}  // namespace

void openAudio(bool headless) {
  Audio& a = audio();
  if (a.open) closeAudio();
  a.headless = headless;
  a.rate = kHeadlessRate;
  a.started.clear();
  if (!headless) a.device = openOutput(a.rate);
  a.open = true;
}

void closeAudio() {
  Audio& a = audio();
  if (!a.headless) closeOutput(a.device);  // the callback has stopped after this
  a.device = 0;
  a.sounds.clear();
  a.paths.clear();
  a.open = false;
}

int loadSoundAtOnce(const std::string& path, int buffers) {
  Audio& a = audio();
  const Samples samples = [&]() -> Samples {
    std::optional<Pcm> pcm = decodeSoundFile(path);
    if (!pcm) return nullptr;
    // Already in the mixer's format (the music is): kept, not copied.
    if (pcm->channels == 2 && pcm->rate == a.rate) {
      return std::make_shared<const std::vector<int16_t>>(std::move(pcm->samples));
    }
    return std::make_shared<const std::vector<int16_t>>(convertToStereo(*pcm, a.rate));
  }();
  if (!samples || samples->size() < 2) return -1;
  return storeSound(path, samples, buffers);
}

int storeSound(const std::string& path, Samples samples, int buffers) {
  Audio& a = audio();
  const int handle = nextHandle(a);
  MixerSound sound{std::move(samples),
                   std::vector<Voice>(size_t(std::clamp(buffers, 1, kMaxBuffers))), 0};
  {
    DeviceLock lock(a.device);
    a.sounds.emplace(handle, std::move(sound));
  }
  a.paths.emplace(handle, path);
  return handle;
}

bool soundStored(int handle) { return audio().paths.count(handle) == 1; }

bool giveSamples(int handle, Samples samples, bool looping) {
  Audio& a = audio();
  DeviceLock lock(a.device);
  const auto sound = a.sounds.find(handle);
  if (sound == a.sounds.end()) return false;
  sound->second.data = std::move(samples);
  if (looping) startNextBuffer(sound->second, true);
  return true;
}

int mixRate() { return audio().rate; }

void mixPlaying(int16_t* out, int frames) {
  Audio& a = audio();
  mixSounds(a.sounds, out, frames, a.volumes);
}

void mixHeadlessFrame() {
  Audio& a = audio();
  if (!a.open || !a.headless) return;
  int16_t block[kHeadlessFrames * 2];
  mixSounds(a.sounds, block, kHeadlessFrames, a.volumes);
  if (a.sink) a.sink(block, kHeadlessFrames);
}

}  // namespace kit::detail

namespace kit {

std::vector<std::string> TakeStartedSounds() {
  std::vector<std::string> started;
  started.swap(detail::audio().started);
  return started;
}

void SetAudioSink(std::function<void(const int16_t*, int)> sink) {
  detail::audio().sink = std::move(sink);
}

void SetMusicVolume(int percent) {
  detail::Audio& a = detail::audio();
  detail::DeviceLock lock(a.device);
  a.volumes.music = std::clamp(percent, 0, 100);
}

void SetSoundVolume(int percent) {
  detail::Audio& a = detail::audio();
  detail::DeviceLock lock(a.device);
  a.volumes.sound = std::clamp(percent, 0, 100);
}

}  // namespace kit

using namespace kit::detail;

int LoadSoundFile(const char* path, int buffers, int) {
  if (!audio().open || path == nullptr) return -1;
  return loadSound(path, buffers);
}

// Every start is from the beginning and none waits, whatever the last two
// arguments say: kPlayLooping loops, any other type plays once.
int StartSound(int handle, int type, int) {
  Audio& a = audio();
  const auto path = a.paths.find(handle);
  if (!a.open || path == a.paths.end()) return -1;
  if (!waitsForSamples(handle, type == kPlayLooping)) {
    DeviceLock lock(a.device);
    startNextBuffer(a.sounds.at(handle), type == kPlayLooping);
  }
  if (a.headless) a.started.push_back(path->second);
  return 0;
}

int FreeSound(int handle, int) {
  Audio& a = audio();
  const auto path = a.paths.find(handle);
  if (!a.open || path == a.paths.end()) return -1;
  MixerSounds::node_type freed;
  {
    DeviceLock lock(a.device);
    freed = a.sounds.extract(handle);
  }
  a.paths.erase(path);
  return 0;  // the samples go with `freed`, outside the lock
}
