/*
 * Hands the parsers a file's bytes as one string, or throws InputError when it cannot.
 */
#include "input/input_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "input/input_error.h"

std::string readInputFile(const std::string& path, const std::string& what) {
  // Pipes such as --keys <(...) are fine; folders are not.
  std::error_code error;
  std::ifstream file;
  // A folder is never opened, so the is_open() test below refuses it too.
  if (!std::filesystem::is_directory(path, error)) file.open(path, std::ios::binary);
  if (!file.is_open()) throw InputError(path + ": cannot read the " + what);
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) throw InputError(path + ": cannot read the " + what);
  return text.str();
}
