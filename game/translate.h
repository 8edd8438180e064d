#pragma once

// The player's language for the game's own texts: `translate` over the
// language data in use (g.lngdata) with its cache (g.transcache).

#include <string>

#include "engine/util/translation.h"
#include "globals/globals.h"

inline std::string translate(const std::string& text) {
  return translate(text, g.lngdata, g.transcache);
}
