// The sound side, called by the kit core. Only platform/ includes this.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mixer.h"

namespace kit::detail {

void openAudio(bool headless);  // a missing device leaves the game silent
void closeAudio();              // frees every sound
void mixHeadlessFrame();        // headless PresentFrame: mix one frame's samples

// What the loading backends (asset_loading.h) take of the sounds. Decodes
// the file and gives it a handle; -1 when it cannot be played.
int loadSoundAtOnce(const std::string& path, int buffers);
// A handle for samples in the mixer's format; null ones are silent until
// giveSamples hands them over.
int storeSound(const std::string& path, Samples samples, int buffers);
bool soundStored(int handle);  // false once freed
// Hands a sound its samples and, if asked, starts them looping; false when
// the sound has been freed.
bool giveSamples(int handle, Samples samples, bool looping);
int mixRate();  // the mixer's, which the samples must have

// What the audio output (audio_output.h) takes: the next `frames` stereo
// frames of every playing sound, mixed into `out`, under the device lock
// where there is a device.
void mixPlaying(int16_t* out, int frames);

}  // namespace kit::detail
