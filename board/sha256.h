// SHA-256 through OpenSSL, as lower-case hexadecimal.
#pragma once

#include <string>
#include <string_view>

std::string sha256Hex(std::string_view bytes);
