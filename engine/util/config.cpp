/*
 * Looks settings up by name, first in the environment and then in a table fixed at build time, and
 * reads the port through the same lookup. Nothing is cached, so each call sees the environment as
 * it is then.
 */
#include "engine/util/config.h"

#include <cstdlib>
#include <string_view>

#include "kalvora_config.h"

namespace {

struct default_setting {
  std::string_view name;
  const char* value;
};

constexpr default_setting defaults[] = {
    {"KALVORA_WEB", KALVORA_DEFAULT_WEB},
    {"KALVORA_SOUND_KEY", KALVORA_DEFAULT_SOUND_KEY},
    {"KALVORA_LANG_KEY", KALVORA_DEFAULT_LANG_KEY},
    {"KALVORA_HANDSHAKE_TOKEN", KALVORA_DEFAULT_HANDSHAKE_TOKEN},
    {"KALVORA_MATCH_TOKEN", KALVORA_DEFAULT_MATCH_TOKEN},
    {"KALVORA_PORT", KALVORA_DEFAULT_PORT},
    {"KALVORA_DOWNLOAD", KALVORA_DEFAULT_DOWNLOAD},
    {"KALVORA_DOWNLOAD_SHA256_1", KALVORA_DEFAULT_DOWNLOAD_SHA256_1},
    {"KALVORA_DOWNLOAD_SHA256_2", KALVORA_DEFAULT_DOWNLOAD_SHA256_2},
    {"KALVORA_VIDEO_API", KALVORA_DEFAULT_VIDEO_API},
    {"KALVORA_VIDEO_KEY", KALVORA_DEFAULT_VIDEO_KEY},
    {"KALVORA_TRANSLATE", KALVORA_DEFAULT_TRANSLATE},
};

}  // namespace

std::string config_value(const std::string& name) {
  // A variable set to an empty text still wins over the table, since only an unset one gives null.
  if (const char* env = std::getenv(name.c_str())) return env;
  for (const auto& d : defaults)
    if (d.name == name) return d.value;
  return "";
}

int config_port() {
  const std::string text = config_value("KALVORA_PORT");
  // Five digits at most keep the sum below within int: 99999 is the largest it can reach.
  if (text.empty() || text.size() > 5) return 55918;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 55918;
    port = port * 10 + (c - '0');
  }
  // "70000" passes the digit check but is out of range, so it gives 55918; "00080" gives 80.
  return (port >= 1 && port <= 65535) ? port : 55918;
}
