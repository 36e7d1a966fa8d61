// The sound side, called by the kit core. Only platform/ includes this.
#pragma once

namespace kit::detail {

void openAudio(bool headless);  // a missing device leaves the game silent
void closeAudio();              // frees every sound
void mixHeadlessFrame();        // headless PresentFrame: mix one frame's samples
// The page: decodes the sounds it brought after the start for about
// `seconds`, and hands each finished one to the mixer.
void advanceLaterSounds(double seconds);
// Whether a sound the page brought after the start is in and not yet decoded.
bool laterSoundsIn();
// The page: opens the device, which openAudio leaves, once the page has made
// its audio context at the player's first gesture.
void openAudioWhenAllowed();

}  // namespace kit::detail
