#pragma once

#include <string>

// The whole content of a regular file; throws InputError naming the file
// and what it was meant to be when it cannot be read.
std::string readInputFile(const std::string& path, const std::string& what);
