// Sounds: loading, starting and freeing them, the audio device whose callback
// runs the mixer, and the headless mixing at each presented frame.
#include "platform/sound.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/asset_loading.h"
#include "platform/decode.h"
#include "platform/kit.h"
#include "platform/kit_control.h"
#include "platform/mixer.h"
#include "platform/page_calls.h"

namespace kit::detail {
namespace {

constexpr int kHeadlessRate = 44100;
constexpr int kHeadlessFrames = kHeadlessRate / 60;
#ifndef __EMSCRIPTEN__
// About 23 ms at 44100 Hz: a started sound is heard within a frame or two.
constexpr int kDeviceFrames = 1024;
#endif
constexpr int kMaxBuffers = 16;
struct Audio {
  bool open = false;  // between InitKit and EndKit
  bool headless = false;
  bool subsystem = false;  // SDL's audio subsystem is ours to quit
  SDL_AudioDeviceID device = 0;
  int rate = kHeadlessRate;
  int lastHandle = 0;                // handles keep counting across sessions
  MixerSounds sounds;                // shared with the callback: under the device lock
  std::map<int, std::string> paths;  // game thread only, like the rest below
  std::vector<std::string> started;  // headless only: no one reads it in the game
  std::function<void(const int16_t*, int)> sink;
  bool deviceAwaited = false;      // the page's: opened once the page has sound
  bool pagePlays = false;          // the page's: it plays what it asks the kit to mix
  std::vector<int16_t> pageBlock;  // the page's: the last block it mixed
  MixVolumes volumes;              // under the device lock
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

#ifndef __EMSCRIPTEN__  // the page plays the sound itself (torvak_mix_for_page)
// Runs on SDL's audio thread, which holds the device lock around it.
void fillDevice(void*, Uint8* stream, int length) {
  Audio& a = audio();
  mixSounds(a.sounds, reinterpret_cast<int16_t*>(stream), length / 4, a.volumes);
}

// ALSA prints its failures to standard error, for instance when the machine
// has no sound card; the game reports nothing, so its messages are dropped.
#ifdef _WIN32
void silenceAlsa() {}  // Windows' audio has no ALSA
#else
void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void silenceAlsa() {
  static const bool done = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);  // kept open for good
    if (alsa == nullptr) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    const auto setHandler =
        reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(ignoreAlsaMessage);
    return true;
  }();
  (void)done;
}
#endif

// Without a device the game runs silently.
void openDevice(Audio& a) {
  silenceAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = a.rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kDeviceFrames;
  want.callback = fillDevice;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  a.subsystem = true;
  a.device = device;
  a.rate = have.freq;
  SDL_PauseAudioDevice(device, 0);
}
#endif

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
#ifdef __EMSCRIPTEN__
  a.deviceAwaited = !headless;
#else
  if (!headless) openDevice(a);
#endif
  a.open = true;
}

#ifdef __EMSCRIPTEN__
// The kit mixes once the page has made its audio context, which it does at
// the player's first click, tap or key: the earliest a browser lets sound
// start, and making one can hold the page still for a third of a second
// (Chromium's first), which would otherwise fall in the loading.
void openAudioWhenAllowed() {
  Audio& a = audio();
  if (!a.open || !a.deviceAwaited || !pageHasSound()) return;
  a.deviceAwaited = false;
  a.pagePlays = true;
}

// The worker has no audio device: the page plays the kit's samples, at the
// kit's rate (the browser converts them to its own), and asks for as many as
// keep its queue ahead of its audio clock, as a device's callback would.
// Called from the worker's script between the game's steps, never within one.
extern "C" EMSCRIPTEN_KEEPALIVE const int16_t* torvak_mix_for_page(int frames) {
  Audio& a = audio();
  if (!a.pagePlays || frames <= 0 || frames > a.rate) return nullptr;
  a.pageBlock.resize(size_t(frames) * 2);
  mixSounds(a.sounds, a.pageBlock.data(), frames, a.volumes);
  return a.pageBlock.data();
}
#endif

void closeAudio() {
  Audio& a = audio();
#ifndef __EMSCRIPTEN__
  if (a.device != 0) SDL_CloseAudioDevice(a.device);  // the callback has stopped after this
  if (a.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
#endif
  a.device = 0;
  a.subsystem = false;
  a.sounds.clear();
  a.paths.clear();
  a.deviceAwaited = false;
  a.pagePlays = false;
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
