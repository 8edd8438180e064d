#include "launcher/install.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/util/internet.h"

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

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

bool install_library(const std::string& url, const std::filesystem::path& place,
                     const std::string& expected, std::string& error) {
  if (sodium_init() < 0) {
    error = "libsodium cannot start";
    return false;
  }
  url_response answer = url_get(url, fetch_timeout_ms, max_library_bytes);
  if (!answer.ok()) {
    error = "download of " + url + " failed: " + answer.error;
    return false;
  }

  std::string temp = (place.parent_path() / ("." + place.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot write in " + place.parent_path().string() + ": " + std::strerror(errno);
    return false;
  }
  bool written = write_all(fd, answer.body) && ::fsync(fd) == 0;
  int write_errno = errno;
  ::close(fd);

  if (!written) {
    ::unlink(temp.c_str());
    error = "cannot write " + temp + ": " + std::strerror(write_errno);
    return false;
  }
  // An empty expected digest never matches: an unchecked library is never installed.
  if (expected.empty() || sha256_hex(answer.body) != lower(expected)) {
    ::unlink(temp.c_str());
    error = "download of " + url + " does not have the expected SHA-256 digest";
    return false;
  }
  ::chmod(temp.c_str(), 0755);
  if (::rename(temp.c_str(), place.c_str()) != 0) {
    int rename_errno = errno;
    ::unlink(temp.c_str());
    error = "cannot put " + place.string() + " in place: " + std::strerror(rename_errno);
    return false;
  }
  return true;
}

}  // namespace launcher
