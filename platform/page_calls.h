// The kit's calls to the page and to the game's worker in the browser build,
// written in JavaScript in dist/web/page_library.js, whose fields are those
// of the page's protocol (dist/web/page_protocol.js).
#pragma once

#ifdef __EMSCRIPTEN__
extern "C" {
// Sleep until the next animation frame due for a game frame, and hand the
// worker's event loop control for what has waited (Asyncify's imports).
void waitForGameTick();
void handOver();
// The page's test settings: a number, or -1 where the page gave none.
double pageSeed();
double pageStopAt();
// What the game tells the page.
void publishFrame(int frame, int stopped);
void publishWaiting(int waiting);
void publishHeld(int held);
void publishNewGame();
void announceEnd();
void announceGameOver(int status);
// What the page tells the game.
int touchHeld();
int touchTaps();
int pageAway();
int pageCloses();
int takeNextStart(char* buffer, int size);
int takePageInput(int* entry);
int padHeld();
int padAny();
int pageHasSound();
int pageFetchesLater(const char* path);
// The picture, RGBA, onto the page's canvas.
void putPicture(const void* pixels, int width, int height);
}
#endif
