/*
 * Turns a request path into a file's bytes and content type, or into nothing, whatever the cause.
 * The path is percent-decoded once, checked part by part as text, then resolved on disk. Both
 * checks are needed: the first refuses dot names and odd characters, the second sees where
 * symbolic links really lead. The file is read whole into memory.
 */
#include "board/site_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct ContentType {
  std::string_view extension;
  std::string_view type;
};

constexpr ContentType kContentTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".wasm", "application/wasm"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".txt", "text/plain; charset=utf-8"},
    {".data", "application/octet-stream"},
    {".woff2", "font/woff2"},
    {".ogg", "audio/ogg"},
    {".mp3", "audio/mpeg"},
};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%2e" becomes 2 * 16 + 14 = 46, a dot, which the checks in siteFile then see. A cut-off "%4"
// gives none, and "%252e" stays the text "%2e".
std::optional<std::string> percentDecoded(std::string_view path) {
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '%') {
      out += path[i];
      continue;
    }
    const int high = i + 1 < path.size() ? hexValue(path[i + 1]) : -1;
    const int low = i + 2 < path.size() ? hexValue(path[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    out += char(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

// The dot is part of the match, so "a.mjs" is not taken for ".js". Case counts: "A.PNG" gets the
// fallback.
std::string contentTypeOf(std::string_view fileName) {
  for (const ContentType& entry : kContentTypes) {
    if (fileName.size() >= entry.extension.size() &&
        fileName.substr(fileName.size() - entry.extension.size()) == entry.extension) {
      return std::string(entry.type);
    }
  }
  return "application/octet-stream";
}

std::optional<SiteFile> siteFile(const std::string& siteDir, std::string_view path) {
  namespace fs = std::filesystem;
  const std::optional<std::string> decoded = percentDecoded(path);
  if (!decoded || decoded->empty() || (*decoded)[0] != '/') return std::nullopt;
  std::string relative = decoded->substr(1);
  // Every part a plain name: no "..", ".", hidden file, back slash or NUL.
  std::stringstream parts(relative);
  for (std::string part; std::getline(parts, part, '/');) {
    if (!part.empty() && part[0] == '.') return std::nullopt;
    // The explicit length 2 keeps the NUL in the set; a plain literal would end before it.
    if (part.find_first_of(std::string("\\\0", 2)) != std::string::npos) return std::nullopt;
  }
  if (relative.empty() || relative.back() == '/') relative += "index.html";
  std::error_code error;
  const fs::path root = fs::canonical(siteDir, error);
  if (error) return std::nullopt;
  // A path starting with two slashes leaves relative absolute, and the join then drops root; the
  // prefix check below covers that too. A missing file fails here.
  fs::path file = fs::canonical(root / relative, error);
  if (error) return std::nullopt;
  // Serves "/docs" like "/docs/", which already had index.html appended.
  if (fs::is_directory(file, error)) file = fs::canonical(file / "index.html", error);
  if (error || !fs::is_regular_file(file, error)) return std::nullopt;
  // The real path, links followed, must still lie inside the folder.
  const std::string rootText = root.string() + "/";
  // The slash ending rootText keeps a sibling out: "/srv/site-old/a" does not begin with
  // "/srv/site/".
  if (file.string().compare(0, rootText.size(), rootText) != 0) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream body;
  body << in.rdbuf();
  return SiteFile{body.str(), contentTypeOf(file.filename().string())};
}
