// The programs' entry on Windows, around their portable main (compiled as
// torvakMain). Files and standard output are written in binary, with Linux's
// line ends: replays and the runner's logs are the same bytes everywhere. The
// windowed game has no terminal: its data is checked beside it first, and what
// a failed start says shows in a message box. The manifest's UTF-8 code page
// gives main its arguments, and the C library its file names, in UTF-8.
#include <SDL.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/files.h"

int torvakMain(int argc, char** argv);

namespace {

#ifdef TORVAK_WINDOWED

// Standard error goes to a file of its own while the game runs; at the end
// it is passed on to where standard error went (a terminal or a pipe, if
// any), and a failed start shows it.
struct ErrorCapture {
  std::FILE* file = nullptr;
  int original = -1;

  ErrorCapture() {
    std::fflush(stderr);
    original = _dup(_fileno(stderr));
    // Not tmpfile(): Windows' own makes it in the drive's root folder.
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, folder) && GetTempFileNameW(folder, L"tvk", 0, name)) {
      file = _wfopen(name, L"w+bD");  // D: gone when closed
    }
    if (file) _dup2(_fileno(file), _fileno(stderr));
  }

  std::string finish() {
    std::fflush(stderr);
    std::string text;
    if (!file) return text;
    std::rewind(file);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
    if (original >= 0) {
      _dup2(original, _fileno(stderr));
      _write(original, text.data(), unsigned(text.size()));
    }
    return text;
  }
};

void showError(const std::string& text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Torvak", text.c_str(), nullptr);
}

#endif

}  // namespace

int main(int argc, char** argv) {
  _fmode = _O_BINARY;
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#ifndef TORVAK_WINDOWED
  return torvakMain(argc, argv);
#else
  ErrorCapture capture;
  int status = 1;
  const std::string data = kit::detail::programFolder();
  if (kit::detail::isFolder(data + "/src")) {
    status = torvakMain(argc, argv);
  } else {
    std::fprintf(stderr, "torvak: cannot find the game's data: no folder src in %s\n",
                 data.c_str());
  }
  std::string said = capture.finish();
  // The kit starts without a word on Linux; a player here has no terminal.
  if (status == -1 && said.empty()) said = "torvak: cannot open the game's window\n";
  if (status != 0) showError(said);
  return status;
#endif
}
