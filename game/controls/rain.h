#pragma once

#include "game/controls/handler.h"

// The rain loop follows the player while it rains: its fade-in and volume
// steps, paused in the lobby, the indoor or outdoor loop for the position,
// and a reverb on it inside a reverb zone.
frame_step rain_volume_steps(frame_closure_ref);
frame_step rain_in_lobby(frame_closure_ref);
frame_step rain_loop_for_position(frame_closure_ref);
// Ends the frame when it puts the reverb on.
frame_step rain_reverb(frame_closure_ref);

// Takes the rain loop's reverb off and frees its slot and effect (nothing
// when none is held): when the rain stops, its loop is replaced, or the
// match is reset.
void release_rain_reverb();
