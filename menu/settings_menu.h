#pragma once

#include <functional>

// The player's settings menu of the front-end menus: the server's
// "opensettings" and the main menu's "Settings" open it. What it changes
// reaches the sound, the voice and the match, which live in the game
// module, so the game module provides the menu when it loads; the
// front-end screens reach it here without knowing the game module.

namespace frontend {

// Runs the settings menu; returns when the player leaves it. Does nothing
// while no game module has provided it.
void option();

// Where the game module puts the menu (empty until then).
std::function<void()>& option_menu();

}  // namespace frontend
