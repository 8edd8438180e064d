/*
 * Brings the installation into a usable state in three steps run by prepare: missing libraries are
 * installed, the working directory moves to the program folder, and a waiting sound pack replaces
 * the current one. One error string passes through all the steps, so the step that fails words the
 * message the caller gets.
 */
#include "launcher/startup_steps.h"

#include <system_error>

#include "engine/util/config.h"
#include "engine/util/file_directories.h"
#include "launcher/install.h"

namespace fs = std::filesystem;

namespace launcher {

// Asks the system for the running executable, not the working directory, so the answer stays the
// same after prepare has moved. A failed read throws.
fs::path program_folder() {
  return fs::read_symlink("/proc/self/exe").parent_path();
}

std::vector<library> configured_libraries() {
  std::string base = config_value("KALVORA_DOWNLOAD");
  if (base.empty()) return {};
  while (!base.empty() && base.back() == '/') base.pop_back();
  return {
      {fs::path("_internal") / "libphonon.so", base + "/libphonon.so",
       config_value("KALVORA_DOWNLOAD_SHA256_1"), false},
      {fs::path("_internal") / "sodium" / "libsodium_binding.so", base + "/libsodium_binding.so",
       config_value("KALVORA_DOWNLOAD_SHA256_2"), true},
  };
}

bool ensure_libraries(const fs::path& folder, const std::vector<library>& libraries, std::string& error) {
  for (const library& lib : libraries) {
    fs::path place = folder / lib.place;
    std::error_code ec;
    // A failed query also gives false here, so it leads to an installation attempt.
    if (fs::is_regular_file(place, ec)) continue;
    if (lib.own_subfolder && !fs::is_directory(place.parent_path(), ec)) {
      // One level only: the library folder itself comes with the installation.
      if (!fs::create_directory(place.parent_path(), ec) || ec) {
        error = "cannot create " + place.parent_path().string() + ": " + ec.message();
        return false;
      }
    }
    if (!install_library(lib.url, place, lib.sha256, error)) return false;
  }
  return true;
}

bool swap_sound_pack(const fs::path& folder, std::string& error) {
  return move_waiting_file(folder / "sounds1.dat", folder / "sounds.dat", error);
}

// Pass an absolute folder: the sound pack paths are built from it after the working directory has
// changed.
bool prepare(const fs::path& folder, const std::vector<library>& libraries, std::string& error) {
  if (!ensure_libraries(folder, libraries, error)) return false;
  std::error_code ec;
  fs::current_path(folder, ec);
  if (ec) {
    error = "cannot enter " + folder.string() + ": " + ec.message();
    return false;
  }
  return swap_sound_pack(folder, error);
}

}  // namespace launcher
