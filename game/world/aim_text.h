#pragma once

#include <string>

// How far the vertical aim may go from level, either way: 2 with
// angle-based aiming (g.aim_mode 1), otherwise the server's g.maxaim.
double get_max_aim();

// The text that names the current aim, for speaking as it is: " forward"
// at level; with step-based aiming "<n> steps up" / "<n> steps down";
// otherwise "half up", "streight up", "half down", "streight down", and the
// empty text (nothing to say) for an aim beyond two steps.
std::string get_aim_str();
