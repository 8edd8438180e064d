#pragma once

#include <string>

#include "game/menus/settings_entries.h"

// The player's settings menu, one entry per setting (settings_entries.h):
// Left and Right change the focused setting (Enter turns a switch over),
// each change is saved at once and applied where it belongs, Escape leaves.
// Every frame the entries say their settings as they are then, so a volume
// key or a settings menu opened inside this one leaves no stale text. A
// stored value the menu does not offer stays choosable until it is left.
// In a match it runs on the shared menu object with the world update as
// its per-frame callback, as a menu nested in the match; elsewhere (the
// main menu) on a menu object of its own. The front-end's option() runs it.
void settings_menu();

// What the entry says: "<what it does>: <value>".
std::string setting_text(const setting_entry& e);

// One change of a setting: direction -1 (Left) or 1 (Right), 0 (Enter)
// turns a switch over and leaves the others alone. A number or list at
// its end in that direction stays. A change is applied and then saved.
// True when the value changed.
bool change_setting(const setting_entry& e, int direction);
