/*
 * Reads a whole file into a string, bytes unchanged, and reports one it cannot read as a
 * SimInputError with its path.
 */
#include "tools/sim/input_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/sim/sim_error.h"

std::string readInputFile(const std::string& path, const std::string& what) {
  std::error_code error;
  std::ifstream file;
  // Only regular files are opened, so a folder's name leads to the error below.
  if (std::filesystem::is_regular_file(path, error)) file.open(path, std::ios::binary);
  if (!file) throw SimInputError(path + ": cannot read the " + what);
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) throw SimInputError(path + ": cannot read the " + what);
  return text.str();
}
