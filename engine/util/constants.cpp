/*
 * Holds the shared settings variables with their starting values, and finds the application-data
 * folder by trying sources in turn until one gives an absolute path.
 */
#include "engine/util/constants.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace constants {

std::optional<std::string> soundcard;
int steam = 0;
int cache = 1;
std::optional<std::string> doorsound;
std::optional<std::string> doormovingsnd;

std::string DIRECTORY_APPDATA() {
  // A relative XDG_CONFIG_HOME is invalid and must be ignored.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::string(home) + "/.config";
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
    return std::string(pw->pw_dir) + "/.config";
  // Reached only when neither variable nor the password entry gives an absolute path.
  return "/tmp";
}

}  // namespace constants
