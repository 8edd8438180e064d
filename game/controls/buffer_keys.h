#pragma once

#include <string>

#include "game/controls/kalvoraloop.h"

// Keys of the message buffers: the action menu on the current message,
// muting, moving between buffers and items, copying.

// Delete: a menu to quote or report the current message; cancelling it
// ends the frame.
frame_step message_action_menu(const std::shared_ptr<frame_closure>& closure);
// Shift with backslash: mutes or unmutes the current buffer.
frame_step toggle_buffer_mute(const std::shared_ptr<frame_closure>& closure);
// Brackets move between buffers, comma and period through the items;
// with Shift to the ends.
frame_step buffer_moves(const std::shared_ptr<frame_closure>& closure);
// Shift+C: copies the current message.
frame_step copy_message(const std::shared_ptr<frame_closure>& closure);

// The report of a received message with the player's reason, as the
// server takes it: three fields split by "{}[]". A "{}[]" inside the
// message or the reason is broken up so that neither can make fields of
// its own.
std::string message_report(const std::string& message, const std::string& reason);
