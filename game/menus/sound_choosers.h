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
// A door's looping sound (for when the player listens to it) and its moving
// sound (while the player is carried to the destination), from the lists
// constants::doorsound and constants::doormovingsnd. The looping chooser
// adds to the shared menu as its last user left it, without emptying it;
// neither sets the per-frame callback. Throws std::runtime_error, before any
// menu is shown, when its list is not defined.
std::string dloop();
std::string drmoving();
