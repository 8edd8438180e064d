#pragma once

#include <nlohmann/json.hpp>

// The player's settings: copied between the settings store g.sd and the
// fields of g. Start-up reads them (twice, see main); whoever changes a
// setting writes them all back with writeprefs. A settings file that cannot
// be read, or a save that fails, is told to the player (spoken and shown)
// and the game goes on; the next writeprefs tries to save again.
void readprefs();
void writeprefs();

// True only for the number 1 (1, 1.0 or true); a text is never 1.
bool int_to_bool(const nlohmann::json& num);
// 1 when the value is true (true, 1 or 1.0), else 0.
int bool_to_string_to_number(const nlohmann::json& b);
