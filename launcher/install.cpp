#include "launcher/install.h"

#include <algorithm>
#include <cctype>

#include "engine/util/atomic_file.h"
#include "engine/util/internet.h"
#include "engine/util/security.h"

namespace launcher {

namespace {

// A library is a few megabytes; anything far larger is not what we asked for.
constexpr std::size_t max_library_bytes = 256u * 1024 * 1024;
constexpr long fetch_timeout_ms = 120000;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

bool install_library(const std::string& url, const std::filesystem::path& place,
                     const std::string& expected, std::string& error) {
  url_response answer = url_get(url, fetch_timeout_ms, max_library_bytes);
  if (!answer.ok()) {
    error = "download of " + url + " failed: " + answer.error;
    return false;
  }
  // An empty expected digest never matches: an unchecked library is never installed.
  if (expected.empty() || string_hash(answer.body) != lower(expected)) {
    error = "download of " + url + " does not have the expected SHA-256 digest";
    return false;
  }
  // Checked bytes only, and by one rename: no partial file is ever found
  // under the library's name.
  std::string why;
  if (!write_file_atomic(place.string(), answer.body, 0755, &why)) {
    error = "cannot put " + place.string() + " in place: " + why;
    return false;
  }
  return true;
}

}  // namespace launcher
