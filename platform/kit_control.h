// Controls of the kit beside its face (kit.h), for what drives the game: the
// headless runner, the board's verifier, the benchmark and the tests; the
// replay files, to seed the kit and feed it the recorded keys; and the
// program, for the volumes, the attacks' key places, the names of keys and
// the page's starts. The battle's own code never includes it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit {

// Choose the headless backend before InitKit: no window, no audio device, no
// pacing. Keys come from the keyboard source, the generator from the seed.
void UseHeadless(bool headless);
// With the headless backend, before InitKit: the battle's state alone, for
// verifying a replay. Nothing is drawn or mixed and no picture's pixels or
// sound's samples are decoded (a picture's size comes from its file's
// header); every value of the battle, and every sound started, is as with
// drawing and sound, given whole asset files.
void UseStateOnly(bool stateOnly);
// The seed InitKit gives the generator: headless 1 unless set; the window
// takes one from the clock unless set (a replay sets it).
void SetRandomSeed(uint32_t seed);
// The seed the generator took at the last InitKit.
uint32_t RandomSeed();
// Undoes SetRandomSeed: the window seeds from the clock again, as when the
// page plays a new game after showing a replay.
void ForgetRandomSeed();

// Fills the 256 key entries for each ReadKeyboardState in place of the
// keyboard, headless or in the window (whose closing still counts). Without
// a source the headless kit has no key ever down.
void SetKeyboardSource(std::function<void(uint8_t keys[256])> source);

// From now on the window counts as closed: PumpMessages returns -1.
void CloseWindow();

// Whether this process may write the file, or make files in the folder, by
// UTF-8 name (POSIX access(); on Windows, _waccess).
bool MayWrite(const std::string& path);

// The back buffer, 640 x 240 RGB565, row after row.
const uint16_t* BackBuffer();
// The back buffer as an 8-bit RGB PNG; false if the file cannot be written.
bool WriteBackBufferPng(const std::string& path);

// Paths of the sounds started since the last call, in call order; starts on
// handles of no loaded sound are left out. Headless only: the windowed game
// never asks, and its list would only grow.
std::vector<std::string> TakeStartedSounds();

// Headless only: each PresentFrame mixes 735 sample frames (44100 Hz, 16-bit
// stereo, interleaved) and hands them to the sink.
void SetAudioSink(std::function<void(const int16_t* samples, int frames)> sink);

// Loudness of the music (sounds started with kPlayLooping) and of every other
// sound, in percent, clamped to 0..100; 100, the start, leaves every sample as
// it is. Taken at the next mixing, so it may be called at any time, before
// InitKit too.
void SetMusicVolume(int percent);
void SetSoundVolume(int percent);

#ifdef __EMSCRIPTEN__
// The browser page plays game after game without a reload: tells the page how
// the last start ended (its exit status), waits for the page to ask for the
// next one, and returns that start's arguments, the program's name first.
std::vector<std::string> AwaitNextStart(int exitStatus);
// Gives the worker's event loop control once, for what has waited (the
// page's messages, the network). Called between the steps of a start, so
// that the page's ticks and keys are taken while it starts.
void HandOverToPage();
#endif

// The keyboard positions of the four attacks, as key-state codes: the keys
// there read as Z, X, C and V, and the keys at Z, X, C and V no longer do
// unless given. The window's keyboard only: a keyboard source and the
// gamepads are read as they are.
void SetAttackKeys(const std::array<int, 4>& codes);

// What the player's keyboard layout prints at each key-state position, as the
// window system tells ("W" at Z's place on AZERTY); all empty where no
// display answers.
std::vector<std::string> KeyNamesByLayout(const std::vector<int>& codes);

}  // namespace kit
