#pragma once

#include <string>

// Asks `q` in a two-entry menu ("yes", "no") on the shared menu object,
// the world going on meanwhile. Returns "yes" or "no"; leaving the menu
// counts as "no". The input events are pumped once when it closes.
std::string yesno(const std::string& q);
