#pragma once

#include "game/controls/handler.h"

// The mouse wheel and the controller hat walk the first hand through the
// server's gun list (gm.guns), skipping weapons the inventory lacks; no
// wrap-around. Where the walk finds nothing the frame ends.
frame_step next_weapon(frame_closure_ref);
frame_step previous_weapon(frame_closure_ref);
