#pragma once

#include "game/controls/handler.h"

// Steps of the frame that need no key: each acts on a state or a timer.
frame_step auto_tracking_beeps(frame_closure_ref);
// Ends the frame in one case (the fists with an unlisted second weapon).
frame_step weapon_turn_sound(frame_closure_ref);
frame_step ground_contact(frame_closure_ref);
frame_step moving_sounds(frame_closure_ref);
frame_step tracking_in_lobby(frame_closure_ref);
frame_step leave_refusal_over(frame_closure_ref);
frame_step step_interval_after_vehicle(frame_closure_ref);
// Ends the frame when it moves the player out of a wall.
frame_step out_of_wall(frame_closure_ref);
frame_step server_menu_stack(frame_closure_ref);
frame_step weapon_switch_ready(frame_closure_ref);
frame_step fast_walk_rule(frame_closure_ref);
frame_step signs_and_doors(frame_closure_ref);
