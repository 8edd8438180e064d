#pragma once

#include "game/controls/kalvoraloop.h"

// While G is held (and nobody is spectated) the walking keys of the key
// layout move the look-around camera one tile at a time, Page Down and
// Page Up one level; T asks an administrator's or builder's camera report,
// which ends the frame. Whenever G is up the camera sits on the player.
frame_step look_around_camera(const std::shared_ptr<frame_closure>& closure);
