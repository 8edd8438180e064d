#include "game/startup/keymap.h"

#include <filesystem>
#include <system_error>

#include "engine/util/constants.h"
#include "game/game_module.h"

namespace fs = std::filesystem;

namespace {

const char* const keymap_name = "kalvora.jkm";
// The key-map name of the executable that runs the game in a development run.
const char* const dev_keymap_name = "kalvora_dev.jkm";

fs::path jaws_root() { return fs::path(DIRECTORY_APPDATA()) / "Freedom Scientific" / "JAWS"; }

// The names of a folder's entries in listing order; `folders_only` keeps
// only the folders. Empty when the folder cannot be listed.
std::vector<std::string> list_names(const fs::path& folder, bool folders_only) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (folders_only && !it->is_directory(type_ec)) continue;
    names.push_back(it->path().filename().string());
  }
  return names;
}

}  // namespace

std::vector<std::string> get_installed_jaws_versions() { return list_names(jaws_root(), true); }

std::vector<std::string> get_user_languages(const std::string& jaws_version) {
  std::vector<std::string> languages;
  for (auto& name : list_names(jaws_root() / jaws_version / "Settings", false))
    if (name != "VoiceProfiles" && name != "Notifications") languages.push_back(std::move(name));
  return languages;
}

void install_language(const std::string& language, const std::string& jaws_version) {
  const fs::path folder = jaws_root() / jaws_version / "Settings" / language;
  std::error_code ec;
  if (!fs::exists(folder, ec)) return;
  // Each step runs only when the one before succeeded: a failed copy keeps
  // the source for the next folder or the next start.
  fs::copy_file(keymap_name, folder / keymap_name, fs::copy_options::overwrite_existing, ec);
  if (ec) return;
  if (!gm.compiled) {
    fs::copy_file(keymap_name, folder / dev_keymap_name, fs::copy_options::overwrite_existing, ec);
  } else {
    fs::remove(keymap_name, ec);
  }
}

void jawscheck() {
  for (const auto& version : get_installed_jaws_versions())
    for (const auto& language : get_user_languages(version)) install_language(language, version);
}
