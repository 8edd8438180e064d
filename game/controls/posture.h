#pragma once

#include "game/controls/handler.h"

// A stand-up is over 1400 ms after it began.
frame_step stand_up_done(frame_closure_ref);
// Shift or Alt with Z: sit down, or begin to stand up.
frame_step sit_or_stand(frame_closure_ref);
// Alt+X: duck or unduck; and a crouched player rises as soon as the server
// forbids ducking.
frame_step duck_or_unduck(frame_closure_ref);
