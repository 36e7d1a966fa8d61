// When a picture's pixels and a sound's samples come, and where the font
// is: the image store, the sounds and the text ask here. Two backends, as
// the window has: the desktop's (asset_loading.cpp) decodes each file as it
// is loaded and finds the font on the system; the page's
// (web_asset_loading.cpp) gives a picture's handles and sizes from its
// file's header and its pixels between frames, a sound's handle at once and
// its samples once the page has brought its file and the kit decoded it, a
// slice after each present. Only platform/ includes this.
#pragma once

#include <cstdint>
#include <string>

#include "platform/images.h"

typedef struct _TTF_Font TTF_Font;  // SDL_ttf's

namespace kit::detail {

// The frames of the picture at `path`, handles[i] for cell i (one handle for
// a whole picture): 0, or -1 when the file or its cells are refused, and
// then nothing is stored.
int loadFrames(const std::string& path, const Cells& cells, int32_t* handles);
// Called before a frame is looked at: brings its pixels now if they have not
// come; false while they cannot be had (the page's file is not in), and the
// frame draws nothing.
bool framePixelsIn(int handle);

// A sound's handle, or -1 when it cannot be played.
int loadSound(const std::string& path, int buffers);
// A start of a sound: true when its samples have not come, and then a
// looping start (the music) starts them once they come, from their
// beginning; any other is not heard, as it would come late for its cue.
bool waitsForSamples(int handle, bool looping);

struct FontFile {
  std::string path;  // empty: none
  int index = 0;
};
// The text's font, asked for once a kit session.
FontFile fontFile();
// Each new text drawn: the page brings only the glyphs the game is known to
// draw, so there a text that needs another says so (the page's checks fail
// on it).
void checkGlyphs(TTF_Font* font, const std::string& line);

// The page's window only (web_window.cpp), and the tests of the page's
// loading. From now on (at the page's start) pictures give their handles and
// sizes at once and their pixels later; the pixels are those of loading at
// once.
void setPicturesDecodedLater(bool later);
// Decodes pictures loaded for later, one after another, for about `seconds`;
// true while some whose files are in are left.
bool decodeLaterPictures(double seconds);
// Whether pictures loaded for later wait whose files are in.
bool laterPicturesIn();
// Decodes the sounds whose files the page brought for about `seconds`, and
// hands each finished one to the mixer.
void advanceLaterSounds(double seconds);
// Whether a sound the page brings later is in and not yet decoded.
bool laterSoundsIn();

}  // namespace kit::detail
