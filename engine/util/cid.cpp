#include "engine/util/cid.h"

#include <array>
#include <limits.h>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

#include <sodium.h>

#include "engine/util/file_directories.h"

namespace {

// BLAKE2b key of this application: it only keeps our identifier different
// from what any other program derives from the same machine id. It is no
// secret, and changing it would give every player a new computer id.
constexpr std::string_view application_id = "kalvora computer id v1";

std::string machine_id() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::string id = file_get_contents(path, "rb", "", read_limit::small);
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    if (!id.empty()) return id;
  }
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof host - 1) == 0) return host;
  return "";
}

}  // namespace

std::string generate_computer_id() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  const std::string input = machine_id() + '\n' + std::to_string(::getuid());

  std::array<unsigned char, 16> digest{};
  crypto_generichash(digest.data(), digest.size(),
                     reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                     reinterpret_cast<const unsigned char*>(application_id.data()),
                     application_id.size());
  std::string hex(digest.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  hex.pop_back();
  return hex;
}
