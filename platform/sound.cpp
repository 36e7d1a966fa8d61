// Placeholder until the mixer lands: no sound loads, nothing plays.
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_control.h"
#include "platform/kit_internal.h"

namespace kit::detail {
void openAudio(bool) {}
void closeAudio() {}
void mixHeadlessFrame() {}
}  // namespace kit::detail

namespace kit {
std::vector<std::string> TakeStartedSounds() { return {}; }
void SetAudioSink(std::function<void(const int16_t*, int)>) {}
}  // namespace kit

int LoadSoundFile(const char*, int, int) { return -1; }
int StartSound(int, int, int) { return -1; }
int FreeSound(int, int) { return -1; }
