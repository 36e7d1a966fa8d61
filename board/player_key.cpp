#include "board/player_key.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "board/sha256.h"

namespace {

int base64urlValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// The next code point of text at i, or -1 for a malformed sequence
// (overlong forms, surrogates and values past U+10FFFF included).
int32_t nextCodePoint(std::string_view text, size_t& i) {
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  int length = 0;
  int32_t value = 0;
  if (lead < 0x80) {
    i += 1;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    return -1;
  }
  if (i + length > text.size()) return -1;
  for (int k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return -1;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  static constexpr int32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return -1;
  }
  i += length;
  return value;
}

// Control characters, and the invisible marks that reorder or break the text
// around a name on a board.
bool isControl(int32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// White space in Unicode's sense, which a name is trimmed of: a name of
// spaces alone is empty.
bool isSpace(int32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x0B || c == 0x0C ||
         c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::optional<std::string> bearerKey(std::string_view authorization) {
  constexpr std::string_view kScheme = "Bearer ";
  if (authorization.substr(0, kScheme.size()) != kScheme) return std::nullopt;
  const std::string_view key = authorization.substr(kScheme.size());
  if (key.size() != 43) return std::nullopt;
  for (char c : key) {
    if (base64urlValue(c) < 0) return std::nullopt;
  }
  // 43 characters hold 258 bits: the last two must be zero for 32 bytes.
  if (base64urlValue(key.back()) & 3) return std::nullopt;
  return std::string(key);
}

std::string keyHash(const std::string& key) {
  std::string bytes;
  uint32_t bits = 0;
  int count = 0;
  for (char c : key) {
    bits = (bits << 6) | uint32_t(base64urlValue(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += char((bits >> count) & 0xFF);
    }
  }
  return sha256Hex(bytes);
}

std::string tagOfHash(const std::string& hash) { return sha256Hex("tag " + hash).substr(0, 6); }

CheckedName checkName(std::string_view sent) {
  // The code points with where each starts, then the spaces at both ends cut.
  std::vector<std::pair<size_t, int32_t>> points;
  for (size_t i = 0; i < sent.size();) {
    const size_t start = i;
    const int32_t c = nextCodePoint(sent, i);
    if (c < 0) return {"", "the name is not valid UTF-8"};
    points.emplace_back(start, c);
  }
  size_t first = 0;
  size_t last = points.size();
  while (first < last && isSpace(points[first].second)) ++first;
  while (last > first && isSpace(points[last - 1].second)) --last;
  for (size_t k = first; k < last; ++k) {
    if (isControl(points[k].second)) return {"", "the name holds a control character"};
  }
  if (first == last) return {"", "the name is empty"};
  if (last - first > 24) return {"", "the name is longer than 24 characters"};
  const size_t begin = points[first].first;
  const size_t end = last < points.size() ? points[last].first : sent.size();
  return {std::string(sent.substr(begin, end - begin)), ""};
}
