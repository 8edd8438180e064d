#pragma once

// The real program as a player has it: a folder laid out as an installation.

#include <filesystem>
#include <string>

namespace e2e {

// The built program and the build's output folder (its libraries, the local
// server and the pack writer are there too).
std::filesystem::path built_program();

// Makes `folder` an installation: the program (as `program_name`) and its
// libraries (they find each other through $ORIGIN), a sound pack made under
// `sound_key`, the rules and privacy texts. The program is copied, not
// linked: the libraries are looked up next to the program's real file, and
// the game module makes its own folder the working folder, which must be
// this one and not the build folder.
void make_program_folder(const std::filesystem::path& folder, const std::string& sound_key,
                         const std::string& program_name = "kalvora");

}  // namespace e2e
