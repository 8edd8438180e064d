/*
 * Reads the aim state in g and gives its limit and its spoken name.
 */
#include "game/world/aim_text.h"

#include "globals/globals.h"

double get_max_aim() { return g.aim_mode == 1 ? 2.0 : g.maxaim; }

std::string get_aim_str() {
  const long long aim = g.aim;  // wide enough for the magnitude of any int
  if (aim == 0) return " forward";
  // Zero has already returned, so -3 gives "3 steps down".
  if (g.aim_mode == 0) return aim < 0 ? std::to_string(-aim) + " steps down" : std::to_string(aim) + " steps up";
  switch (aim) {
    case 1: return "half up";
    case 2: return "streight up";
    case -1: return "half down";
    case -2: return "streight down";
    default: return "";
  }
}
