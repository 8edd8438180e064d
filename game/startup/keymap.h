#pragma once

#include <string>
#include <vector>

// The screen reader's key map for the game: "kalvora.jkm" in the program's
// folder is copied into the screen reader's per-user settings folders, one
// per installed version and language, under the application-data folder
// ("Freedom Scientific/JAWS/<version>/Settings/<language>"). Where those
// folders do not exist (the usual case on this platform) nothing happens.
// Every file-system failure is silent: the key map is a convenience, never a
// reason to stop start-up.

// The installed versions: the folders of the screen reader's settings root,
// in listing order; empty when the root cannot be listed.
std::vector<std::string> get_installed_jaws_versions();
// The language entries of one version's "Settings" folder, in listing order,
// without "VoiceProfiles" and "Notifications"; empty when it cannot be listed.
std::vector<std::string> get_user_languages(const std::string& jaws_version);
// Copies the key map into one language folder (note: language first). A
// development run also copies it under the development executable's name; the
// packaged build then deletes its own copy, so it is installed once.
void install_language(const std::string& language, const std::string& jaws_version);
// Installs the key map into every language of every installed version.
void jawscheck();
