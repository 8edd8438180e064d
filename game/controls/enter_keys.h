#pragma once

#include "game/controls/kalvoraloop.h"

// Enter acts on what is at hand: with Shift on the place (door, sign, the
// server's "enter"); without modifiers it uses the current inventory item;
// with Alt it translates the current message. The controller's use button
// uses the item too. Neither ends the frame.
frame_step enter_actions(const std::shared_ptr<frame_closure>& closure);
