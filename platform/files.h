// Files by UTF-8 name, on every system, and where the assets are.
// Only platform/ includes this.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kit::detail {

// fopen by a UTF-8 name; Windows takes its wide-character names.
std::FILE* openFile(const std::string& path, const char* mode);
// Whether the name is that of a regular file.
bool isRegularFile(const std::string& path);
// Whether the name is that of a folder.
bool isFolder(const std::string& path);
// A regular file's bytes, when it holds at most maxBytes.
std::optional<std::vector<unsigned char>> readWholeFile(const std::string& path, size_t maxBytes);
// Where an asset named relative to the data folder is. On Linux the data
// folder is the current one (the launcher starts the game there); on Windows
// the game's window finds it beside the program, while the headless runner
// keeps the current folder (its --data).
std::string assetPath(const std::string& path);
// Whether the page fetches this asset after the start and writes it to its
// path among the files (a sound, a picture the first frames do not draw);
// false outside the page.
bool pageBringsLater(const std::string& path);
// The folder holding the running program, in UTF-8 (Windows only; empty
// elsewhere).
std::string programFolder();

}  // namespace kit::detail
