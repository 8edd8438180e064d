#pragma once

#include "game/controls/handler.h"

// The facing after a turn by a key: the current facing passed through the
// direction it belongs to, turned left or right by the default step (angle
// 0) or by the angle, and passed through it again.
int key_turn(bool left, int angle = 0);

// After every coarse, quick and bike turn: the new direction is spoken
// (when g.speakfacing is 1), the turn sound plays, the server hears
// "xplay turn" (not in the lobby) and the new facing.
void turn_report();

// Alt with the turn-around keys of the key scheme: 180 degrees. Ends the
// frame when it turns.
frame_step quick_turns(frame_closure_ref);
// The turn keys of the key scheme, pressed: the default step, 90 degrees
// with Alt. Each of the four keys is tested in every frame.
frame_step coarse_turns(frame_closure_ref);
// Shift with the turn keys (or the controller's axis 2): one degree per
// repeat. The first group holds the E, Q and left keys, the second the right
// keys; the spectating Right walk stands between them.
frame_step fine_turns_first(frame_closure_ref);
frame_step fine_turns_second(frame_closure_ref);
// Horizontal mouse movement: one degree per pixel, sent at once.
frame_step mouse_turning(frame_closure_ref);
// F or the controller's "facing" button: direction and degrees, or with
// Shift the vertical aim.
frame_step facing_report(frame_closure_ref);
