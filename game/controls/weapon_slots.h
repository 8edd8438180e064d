#pragma once

#include "game/controls/handler.h"

// Key 1 without modifiers: the fists into the first hand.
frame_step punch_key(frame_closure_ref);
// Shift+1: with Alt the second hand rests (or, resting, draws the feet);
// without Alt the first hand rests. Always ends the frame.
frame_step shift_one(frame_closure_ref);
// Shift+Alt+1 seen again after the input was read once more in the frame:
// the feet into the second hand.
frame_step feet_key(frame_closure_ref);
// Number keys 2..9 and 0 without modifiers: the quick slot's weapon into
// the first hand; with Shift and Alt into the second hand. A refusal while
// the server forbids drawing ends the frame.
frame_step first_hand_slots(frame_closure_ref);
frame_step second_hand_slots(frame_closure_ref);
// Shift with a number key: the first hand's weapon onto that quick slot.
frame_step store_slots(frame_closure_ref);
