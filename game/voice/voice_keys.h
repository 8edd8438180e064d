#pragma once

// The voice keys of the in-game frame: V works voice chat, B community
// voice (members of a community only). Each channel is either toggled by a
// press or, in push-to-talk mode, on while its key is held; Shift with the
// key switches the mode, Alt with it asks the server who is talking. Each
// group runs its handlers in order and may end the frame.

#include <memory>

#include "game/controls/kalvoraloop.h"

frame_step voice_chat_keys(const std::shared_ptr<frame_closure>& closure);
frame_step community_voice_keys(const std::shared_ptr<frame_closure>& closure);
