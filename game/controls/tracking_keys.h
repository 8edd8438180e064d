#pragma once

#include "game/controls/kalvoraloop.h"

// Who is near (E, or P under the other turning scheme; Shift+E switches
// automatic tracking), where the tracked point is (N), and looking around
// (M; Shift+M the zone menu). None ends the frame.
frame_step tracking_keys(const std::shared_ptr<frame_closure>& closure);
