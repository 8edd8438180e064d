#pragma once

#include "menu/menu.h"

// Modifier keys, asked by the key handlers on every frame. For the pairs,
// the right-hand key is asked only while the left-hand one is up.
bool alt_is_down();
bool altdown();  // the same as alt_is_down (the Tab inventory key asks it so)
using sorvel::shift_is_down;  // either Shift key, as the audio menu asks it
bool control_is_down();
bool left_control_is_down();
bool right_control_is_down();
