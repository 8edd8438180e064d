#pragma once

#include <string>

// The builder's fixed catalogues: one name a line, joined by "\n" with no
// break before the first or after the last name. Built once when the game
// module loads; nothing changes them afterwards.
extern std::string tiletypes;  // floor types, then wall types ("wall...")
extern std::string srctypes;   // ambience sounds
extern std::string dooropen;   // door-opening sounds
extern std::string doorclose;  // door-closing sounds

void build_catalogues();
