/*
 * Hashes the bytes in a single OpenSSL call and spells out the digest as 64 hex characters,
 * throwing when OpenSSL reports a failure.
 */
#include "board/sha256.h"

#include <openssl/evp.h>

#include <cstdio>
#include <stdexcept>

std::string sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr)) {
    throw std::runtime_error("SHA-256 failed");
  }
  std::string hex;
  // Two digits and the terminating zero.
  char pair[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}
