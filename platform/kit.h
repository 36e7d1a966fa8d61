// The multimedia kit: window, software drawing on a 640 x 240 RGB565 back
// buffer, sound, keyboard, random numbers and frame pacing. The game talks to
// the machine only through these operations. Handles are signed 32-bit and -1
// on failure; colours are packed screen values (0 black, -1 white).
#pragma once

#include <cstdint>

// The screen, and so the back buffer, in pixels.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 240;

// SetDrawTarget: draw on the back buffer.
constexpr int kBackBuffer = -2;
// StartSound: the sound's type.
constexpr int kPlayOnce = 1;
constexpr int kPlayLooping = 3;
// SetBlendMode: the mode.
constexpr int kBlendOpaque = 0;
constexpr int kBlendAlpha = 1;  // at value / 255
// DrawRectangle, DrawCircleShape: filled or only the outline.
constexpr int kFilled = 1;
constexpr int kOutline = 0;
// DrawImage, DrawImageRotated: the colour key shows what lies below.
constexpr int kTransparent = 1;
// DrawImageRotated: mirrored left to right or not.
constexpr int kMirrored = 1;
constexpr int kNotMirrored = 0;

// ReadKeyboardState: the scan codes of the Z, X, C and V keys, the four attacks.
constexpr int kKeyZ = 44;
constexpr int kKeyX = 45;
constexpr int kKeyC = 46;
constexpr int kKeyV = 47;

// Start and end. The settings before InitKit are only recorded; InitKit
// applies them.
int SetLogFileOutput(int enabled);
int SetWindowTitle(const char* title);
int ChangeWindowMode(int windowed);
int SetScreenMode(int width, int height, int bits, int refreshRate);
int InitKit();                  // 0, or -1 when no display can be opened
int SetDrawTarget(int target);  // kBackBuffer; 0 or -1
int SetColorKey(int r, int g, int b);
int SetPresentSync(int wait);
int EndKit();  // frees every handle; later frees do nothing

// Per frame.
int PresentFrame();
int ReadKeyboardState(uint8_t keys[256]);  // by DirectInput scan code; 0 on success
int PumpMessages();                        // 0, or -1 once the window has closed
int WaitForAnyKey();
int RandomUpTo(int n);  // uniform 0..n inclusive

// Drawing, clipped to the screen; invalid handles draw nothing.
int MakeColor(int r, int g, int b);
int DrawRectangle(int x1, int y1, int x2, int y2, int colour, int filled);  // x2, y2 exclusive
int DrawImage(int x, int y, int handle, int transparent);
int DrawImageRotated(int x, int y, double scale, double angle, int handle, int transparent,
                     int mirrored);
int DrawCircleShape(int x, int y, int radius, int colour, int filled);
int DrawSegment(int x1, int y1, int x2, int y2, int colour, int thickness);
int SetBlendMode(int mode, int value);  // kBlendOpaque, or kBlendAlpha at value / 255
// Text in the default 16-pixel font, UTF-8, top-left corner at (x, y).
int DrawTextFormatted(int x, int y, int colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int DrawTextLine(int x, int y, const char* text, int colour, int edgeColour);

// Assets.
int LoadImageFile(const char* path, int flag);
int LoadImageStrip(const char* path, int count, int across, int down, int width, int height,
                   int32_t* handles, int flag);
int GetImageSize(int handle, int* width, int* height);
int LoadSoundFile(const char* path, int buffers, int unused);
int StartSound(int handle, int type, int fromStart);  // kPlayOnce or kPlayLooping
int FreeImage(int handle, int flag);
int FreeSound(int handle, int flag);
