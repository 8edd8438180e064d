#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace launcher {

// One native library the program folder must hold.
struct library {
  std::filesystem::path place;  // relative to the program folder
  std::string url;              // where it is fetched from
  std::string sha256;           // the digest the fetched bytes must have
  bool own_subfolder;           // its folder (one level inside _internal) may be made
};

// The folder that holds the running executable.
std::filesystem::path program_folder();

// The libraries to make sure of, from KALVORA_DOWNLOAD and its two digests;
// empty when no download location is configured.
std::vector<library> configured_libraries();

// Makes sure each library is a file in `folder`, installing a missing one
// (and, for a library with its own subfolder, that one folder). Stops at the
// first failure, with `error` saying why.
bool ensure_libraries(const std::filesystem::path& folder, const std::vector<library>& libraries,
                      std::string& error);

// Puts a waiting sounds1.dat in place of sounds.dat in `folder` by one
// rename, so a failure never loses both packs. A sounds1.dat that is not a
// regular file is no waiting pack. False (with `error`) when the rename fails.
bool swap_sound_pack(const std::filesystem::path& folder, std::string& error);

// The steps before any component loads, in order: the libraries, the
// working directory, the sound pack. Stops at the first failure.
bool prepare(const std::filesystem::path& folder, const std::vector<library>& libraries, std::string& error);

}  // namespace launcher
