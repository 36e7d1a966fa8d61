// The built web page served at /, from its folder only: no "..", no hidden
// files, and no symbolic link that leads out of the folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct SiteFile {
  std::string body;
  std::string contentType;
};

// The file for a request's path (without its query), or none.
std::optional<SiteFile> siteFile(const std::string& siteDir, std::string_view path);
std::string contentTypeOf(std::string_view fileName);
