/*
 * Opens, tests and reads files named in UTF-8 and works out where assets lie, with one set of
 * definitions for Windows and one for other systems. On Windows a name is turned into UTF-16
 * before it reaches the system, and the program's own path is turned back; elsewhere names are
 * passed on as they stand. Reading yields the complete file or nothing. The one state kept is the
 * program's folder, remembered on Windows after its first use.
 */
#include "platform/files.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/kit_control.h"
#include "platform/kit_core.h"
#include "platform/page_calls.h"

namespace kit::detail {

#ifdef _WIN32

namespace {

// The first call only measures, the second fills. The length is passed explicitly, so n counts no
// terminator; empty text gives n = 0 and an empty result.
std::wstring wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring result(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), result.data(), n);
  return result;
}

std::string utf8(const std::wstring& text) {
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), n, nullptr,
                      nullptr);
  return result;
}

// A drive prefix counts as not relative even without a slash: "C:a.png" stays as it is, while
// "img/a.png" is relative.
bool relative(const std::string& path) {
  if (path.empty()) return false;
  if (path[0] == '/' || path[0] == '\\') return false;
  return !(path.size() >= 2 && path[1] == ':');
}

}  // namespace

std::FILE* openFile(const std::string& path, const char* mode) {
  return _wfopen(wide(path).c_str(), wide(mode).c_str());
}

bool isRegularFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool isFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::vector<unsigned char>> readWholeFile(const std::string& path, size_t maxBytes) {
  const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::vector<unsigned char>> result;
  LARGE_INTEGER size{};
  // Only disk files have a size to trust here, so pipes and consoles are turned away before the
  // buffer is allocated.
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) &&
      uint64_t(size.QuadPart) <= maxBytes) {
    std::vector<unsigned char> bytes(size_t(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size()) {
      DWORD got = 0;
      // ReadFile counts in 32 bits, so a request is capped at 1 GiB; a 2.5 GiB file takes at least
      // three rounds.
      const DWORD want = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30));
      if (!ReadFile(file, bytes.data() + done, want, &got, nullptr) || got == 0) break;
      done += got;
    }
    // A file that ended early or failed midway leaves the result empty, never partly filled.
    if (done == bytes.size()) result = std::move(bytes);
  }
  CloseHandle(file);
  return result;
}

std::string programFolder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
    // A result as long as the buffer means the path was cut off, so the buffer doubles and the
    // call is repeated. A failed call returns 0, which ends as ".".
    if (n < name.size()) {
      name.resize(n);
      break;
    }
    name.resize(name.size() * 2);
  }
  const size_t slash = name.find_last_of(L"\\/");
  return utf8(slash == std::wstring::npos ? L"." : name.substr(0, slash));
}

std::string assetPath(const std::string& path) {
  if (isHeadless() || !relative(path)) return path;
  static const std::string folder = programFolder();
  return folder + "/" + path;
}

#else

std::FILE* openFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

bool isRegularFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool isFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::optional<std::vector<unsigned char>> readWholeFile(const std::string& path, size_t maxBytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::vector<unsigned char>> result;
  struct stat info {};
  // Asking the open descriptor, not the path, makes the checks apply to the very file that is
  // read.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && size_t(info.st_size) <= maxBytes) {
    std::vector<unsigned char> bytes(size_t(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
      if (got <= 0) break;
      done += size_t(got);
    }
    if (done == bytes.size()) result = std::move(bytes);
  }
  close(fd);
  return result;
}

std::string programFolder() { return {}; }

std::string assetPath(const std::string& path) { return path; }

#endif

#ifdef __EMSCRIPTEN__
bool pageBringsLater(const std::string& path) { return pageFetchesLater(path.c_str()) != 0; }
#else
bool pageBringsLater(const std::string&) { return false; }
#endif

}  // namespace kit::detail

bool kit::MayWrite(const std::string& path) {
#ifdef _WIN32
  // Windows has no permission to enter a folder to ask for.
  return _waccess(detail::wide(path).c_str(), 2) == 0;
#else
  // Creating an entry in a folder takes search permission as well as write permission. A path that
  // does not exist gives false.
  const bool folder = detail::isFolder(path);
  return access(path.c_str(), folder ? W_OK | X_OK : W_OK) == 0;
#endif
}
