#pragma once

#include <filesystem>
#include <string>

namespace launcher {

// Fetches `url` and puts the bytes at `place` only when the transfer is
// complete and their SHA-256 digest equals `sha256_hex` (letter case of the
// hex digits does not matter). The checked bytes go to a temporary file in
// the destination folder first and take the library's name by one rename,
// so no partial or unchecked file is ever found at `place`. On failure nothing
// is left behind and `error` says why.
bool install_library(const std::string& url, const std::filesystem::path& place,
                     const std::string& sha256_hex, std::string& error);

}  // namespace launcher
