// The page's audio output. The worker has no audio device: the page plays
// the kit's samples, at the kit's rate (the browser converts them to its
// own), and asks for as many as keep its queue ahead of its audio clock, as a
// device's callback would.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/audio_output.h"
#include "platform/page_calls.h"
#include "platform/sound.h"

namespace kit::detail {
namespace {

bool awaited = false;            // opened once the page has sound
bool pagePlays = false;          // it plays what it asks the kit to mix
std::vector<int16_t> pageBlock;  // the last block it mixed

}  // namespace

uint32_t openOutput(int&) {
  awaited = true;
  return 0;
}

void closeOutput(uint32_t) {
  awaited = false;
  pagePlays = false;
}

// The page makes its audio context at the player's first click, tap or key:
// the earliest a browser lets sound start, and making one can hold the page
// still for a third of a second (Chromium's first), which would otherwise
// fall in the loading.
void openAudioWhenAllowed() {
  if (!awaited || !pageHasSound()) return;
  awaited = false;
  pagePlays = true;
}

}  // namespace kit::detail

// Called from the worker's script between the game's steps, never within one.
extern "C" EMSCRIPTEN_KEEPALIVE const int16_t* torvak_mix_for_page(int frames) {
  using namespace kit::detail;
  if (!pagePlays || frames <= 0 || frames > mixRate()) return nullptr;
  pageBlock.resize(size_t(frames) * 2);
  mixPlaying(pageBlock.data(), frames);
  return pageBlock.data();
}
