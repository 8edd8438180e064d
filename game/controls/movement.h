#pragma once

#include "game/controls/handler.h"

// Backspace during a jump: hold on to a wall ahead; let go when released.
frame_step wall_grab(frame_closure_ref);
// Space or the controller's "jump": a jump starts (a horn in a motor
// vehicle) when nothing stops it and the tile above is free.
frame_step jump_key(frame_closure_ref);
// The last handlers of the frame, while movement is allowed and the camera
// key is up: climbing down, climbing up, then one walk step.
frame_step climb_and_walk(frame_closure_ref);
