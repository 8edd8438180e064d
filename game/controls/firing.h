#pragma once

#include "game/controls/handler.h"

// Shift with a Control key: "weaponfire" / "weaponfire2", each at most
// every 2000 ms.
frame_step weapon_action_requests(frame_closure_ref);
// The first hand fires (left Control, left mouse button, controller "fire")
// once its interval g.firetime has passed: automatic while held when the
// weapon is, otherwise on the press. A shot due with Shift held (and right
// Alt up) ends the frame without a request.
frame_step first_hand_fire(frame_closure_ref);
// The second hand, on the right Control key.
frame_step second_hand_fire(frame_closure_ref);
// Space with Shift or with Alt throws the weapon of one hand.
frame_step throw_keys(frame_closure_ref);
// Middle mouse button, R (Shift+R unloads), controller "reload".
frame_step reload_keys(frame_closure_ref);
