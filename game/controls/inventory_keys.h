#pragma once

#include "game/controls/kalvoraloop.h"

// Keys of the inventory: the category keys (Alt with 1 to 5), the two
// favourite items (U and Y; with Shift they are set), stepping through the
// items (controller buttons, Tab), dropping (Backspace, controller) and the
// inventory menu (I, which ends the frame).
frame_step inventory_category(const std::shared_ptr<frame_closure>& closure);
frame_step favourite_item(const std::shared_ptr<frame_closure>& closure);
frame_step second_favourite_item(const std::shared_ptr<frame_closure>& closure);
frame_step inventory_cycling(const std::shared_ptr<frame_closure>& closure);
frame_step drop_item(const std::shared_ptr<frame_closure>& closure);
frame_step inventory_menu_key(const std::shared_ptr<frame_closure>& closure);
