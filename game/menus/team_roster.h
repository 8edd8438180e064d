#pragma once

#include <string>

// The team roster browser ("matchteammenu"): `data` is the roster, one
// line per player, "red:<entry>" or "blue:<entry>" (further ":" fields are
// ignored, other lines too). Left and Right choose a team, Up and Down walk
// its entries, a letter jumps to the next entry beginning with it, Enter
// copies the entry's first word (a player's name, commas removed) and says
// "<name> copied", Escape closes it and remembers the team in g.lastteam
// for the next opening. A team without entries shows "No one to show".
// Runs its own loop with the world update on every pass. An empty roster
// text, or a single blank, opens nothing.
void matchteammenu(const std::string& data);
