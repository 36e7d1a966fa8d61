// A player without an account is their key: 32 random bytes as 43 base64url
// characters. The server keeps the key's hash only, and shows a tag derived
// from the hash beside the name the player chose.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The key of an "Authorization: Bearer KEY" header, or none when the header
// is missing or the key is not of that form.
std::optional<std::string> bearerKey(std::string_view authorization);
std::string keyHash(const std::string& key);       // hex SHA-256 of the key's bytes
std::string tagOfHash(const std::string& keyHash);  // 6 hex characters

// The name trimmed of surrounding white space, or the sentence saying why it
// is not allowed: 1 to 24 characters, valid UTF-8, no control characters.
struct CheckedName {
  std::string name;
  std::string refusal;  // empty when the name is allowed
};
CheckedName checkName(std::string_view sent);
