#pragma once

#include "game/controls/kalvoraloop.h"

// While spectating, Left and Right ask the server to watch the previous or
// the next watchable player of the player list. Neither ends the frame.
frame_step watch_previous_player(const std::shared_ptr<frame_closure>& closure);
frame_step watch_next_player(const std::shared_ptr<frame_closure>& closure);
