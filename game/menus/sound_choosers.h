#pragma once

#include <string>

// Choosers whose entries are sounds: each entry plays its "<name>.ogg" as
// the focus reaches it (through g.s, whose volume Page Up and Page Down
// set), on the shared menu object, the world going on meanwhile. Each
// returns the chosen name without ".ogg", or "" when the builder backs out.

// The ambience sounds of the catalogue; the list wraps around.
std::string list_ambiences();
// A door's open sound ("dooropen" .. "dooropen13") and close sound
// ("doorclose" .. "doorclose6").
std::string dropen();
std::string drclose();
