// Which keys are held down before which frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KeyRule {
  int64_t first;
  int64_t last;
  std::vector<uint8_t> scanCodes;
};

struct KeyScript {
  std::vector<KeyRule> rules;

  // Sets the entries of the keys held before the given frame; others are 0.
  void fill(int64_t frame, uint8_t keys[256]) const;
};

// A line without its comment and surrounding blanks; empty when nothing is left.
std::string keyScriptLine(std::string line);
// One rule from a line as keyScriptLine leaves it; throws InputError naming
// the file and line.
KeyRule parseKeyRule(const std::string& line, const std::string& fileName, int lineNumber);

// Reads "FIRST[-LAST] KEYS" lines; throws InputError naming the file and line.
KeyScript parseKeyScript(const std::string& text, const std::string& fileName);
KeyScript loadKeyScript(const std::string& path);
