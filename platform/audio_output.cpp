// The desktop's audio output: SDL's device, whose callback runs the mixer.
#include "platform/audio_output.h"

#include <SDL.h>
#ifndef _WIN32
#include <dlfcn.h>
#endif

#include "platform/sound.h"

namespace kit::detail {
namespace {

// About 23 ms at 44100 Hz: a started sound is heard within a frame or two.
constexpr int kDeviceFrames = 1024;

// Runs on SDL's audio thread, which holds the device lock around it.
void fillDevice(void*, Uint8* stream, int length) {
  mixPlaying(reinterpret_cast<int16_t*>(stream), length / 4);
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

}  // namespace

uint32_t openOutput(int& rate) {
  silenceAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kDeviceFrames;
  want.callback = fillDevice;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  rate = have.freq;
  SDL_PauseAudioDevice(device, 0);
  return device;
}

void closeOutput(uint32_t device) {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);  // opened with the device
}

}  // namespace kit::detail
