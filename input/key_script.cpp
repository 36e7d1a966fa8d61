/*
 * Turns key script text into rules and tells which keys a frame holds. Each line loses its comment
 * and outer blanks, then splits at its first blank into a frame range and keys, giving one
 * KeyRule. The first malformed line ends the parse with an InputError; fill() scans the finished
 * rules.
 */
#include "input/key_script.h"

#include <cctype>
#include <cstring>
#include <sstream>

#include "input/input_error.h"
#include "input/input_file.h"
#include "platform/kit.h"

namespace {

[[noreturn]] void fail(const std::string& file, int line, const std::string& why) {
  throw InputError(file + ":" + std::to_string(line) + ": " + why);
}

int64_t parseFrame(const std::string& text, const std::string& file, int line) {
  // Only digits pass, so a sign is refused, and at most ten of them keeps std::stoll from
  // overflowing.
  if (text.empty() || text.size() > 10 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    fail(file, line, "bad frame number '" + text + "'");
  }
  return std::stoll(text);
}

std::vector<uint8_t> parseKeys(const std::string& text, const std::string& file, int line) {
  std::vector<uint8_t> codes;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == ',' || c == ' ' || c == '\t') {
      ++i;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t end = i;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      const std::string number = text.substr(i, end - i);
      // The length is tested first so that std::stoi never meets a number too big for int: 007
      // passes as 7, 0007 is refused.
      if (number.size() > 3 || std::stoi(number) > 255) {
        fail(file, line, "scan code '" + number + "' is not in 0..255");
      }
      codes.push_back(static_cast<uint8_t>(std::stoi(number)));
      i = end;
    } else {
      const char* letter = std::strchr("ZXCV", std::toupper(static_cast<unsigned char>(c)));
      // strchr also matches the string's closing zero, so a NUL byte must be refused by itself.
      if (c == '\0' || letter == nullptr) {
        fail(file, line, std::string("unknown key '") + c + "' (use Z, X, C, V or 0..255)");
      }
      codes.push_back(static_cast<uint8_t>(kKeyZ + (letter - "ZXCV")));
      ++i;
    }
  }
  if (codes.empty()) fail(file, line, "no keys given");
  return codes;
}

}  // namespace

void KeyScript::fill(int64_t frame, uint8_t keys[256]) const {
  std::memset(keys, 0, 256);
  // Both ends of a range count, and overlapping rules add up.
  for (const KeyRule& rule : rules) {
    if (frame < rule.first || frame > rule.last) continue;
    for (uint8_t code : rule.scanCodes) keys[code] = 1;
  }
}

std::string keyScriptLine(std::string line) {
  line = line.substr(0, line.find('#'));
  const size_t start = line.find_first_not_of(" \t\r");
  if (start == std::string::npos) return {};
  return line.substr(start, line.find_last_not_of(" \t\r") - start + 1);
}

KeyRule parseKeyRule(const std::string& line, const std::string& fileName, int lineNumber) {
  const size_t gap = line.find_first_of(" \t");
  if (gap == std::string::npos) fail(fileName, lineNumber, "expected 'FIRST[-LAST] KEYS'");
  const std::string range = line.substr(0, gap);
  const size_t dash = range.find('-');
  KeyRule rule;
  // Without a dash, npos makes substr take the whole range, so 12 means 12 to 12; in -5 FIRST is
  // empty and refused.
  rule.first = parseFrame(range.substr(0, dash), fileName, lineNumber);
  rule.last = dash == std::string::npos ? rule.first
                                        : parseFrame(range.substr(dash + 1), fileName, lineNumber);
  if (rule.last < rule.first) fail(fileName, lineNumber, "LAST is before FIRST");
  rule.scanCodes = parseKeys(line.substr(gap + 1), fileName, lineNumber);
  return rule;
}

KeyScript parseKeyScript(const std::string& text, const std::string& fileName) {
  KeyScript script;
  std::istringstream lines(text);
  std::string line;
  // Blank and comment lines count too, so a reported number matches the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    line = keyScriptLine(line);
    if (!line.empty()) script.rules.push_back(parseKeyRule(line, fileName, number));
  }
  return script;
}

KeyScript loadKeyScript(const std::string& path) {
  return parseKeyScript(readInputFile(path, "key script"), path);
}
