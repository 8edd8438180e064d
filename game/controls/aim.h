#pragma once

#include "game/controls/handler.h"

// Both sound pools hear from the player's position and facing again.
void refresh_listener();

// Alt+F: angle-based and step-based aiming swap; the aim goes level. Ends
// the frame.
frame_step aim_mode_toggle(frame_closure_ref);
// An aim above the limit in force (the server lowered it, or set the aim)
// comes down to it.
frame_step aim_ceiling(frame_closure_ref);
// With the option g.stopaim the aim returns to level 2000 ms after the
// last aim step once the aim keys are let go; in the lobby it is level.
frame_step aim_back_to_level(frame_closure_ref);
// Up arrow or W (by layout) repeating: aim up; Shift by two steps.
frame_step aim_up(frame_closure_ref);
// Down arrow or S repeating: aim down.
frame_step aim_down(frame_closure_ref);
