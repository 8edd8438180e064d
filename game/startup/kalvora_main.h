#pragma once

#include <string>

namespace kalvora {

// The game module's start-up, called once by the launcher after the load:
// prepares folders, language files, window, audio, sound pack, settings,
// message buffers, voice and the first-run questions, then opens the
// front-end main menu. Returns when the player leaves that menu.
void main();

}  // namespace kalvora

// The steps of start-up that stand on their own.

// Writes the OpenAL configuration (`path`) when it is missing, empty or cut
// short of what this writes; a file with content of its own is never
// touched. False (with a line on stderr) when it cannot be written, or when
// what is there is no file OpenAL should read (a pipe, a device, a folder,
// something far larger than a configuration): the game then runs on
// OpenAL's own limits, and OpenAL is not given that path.
bool write_openal_config(const std::string& path);
// The OpenAL configuration's place: the application-data folder.
std::string openal_config_path();

// Enciphers, in place and once, every plain language file in "lang";
// entries that are not regular files, empty files, enciphered ones and
// files larger than any language file are left alone. In a folder the
// player may not write, plain files stay plain: the game goes on with
// them, and stderr says so once.
void encipher_language_files();
