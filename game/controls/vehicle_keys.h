#pragma once

#include "game/controls/handler.h"

// The bike's keys, while g.inbike: each ends the frame when it acts.
frame_step bike_steer_left(frame_closure_ref);   // A or Left: a step, 90 degrees with Alt
frame_step bike_steer_right(frame_closure_ref);  // D or Right
frame_step bike_horn(frame_closure_ref);         // Space, at most every 2000 ms
frame_step bike_move_on(frame_closure_ref);      // Up held with G up, every 400 ms
frame_step bike_get_off(frame_closure_ref);      // Escape
