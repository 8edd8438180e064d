#pragma once

#include <memory>

#include "game/controls/kalvoraloop.h"

// What every handler group of the frame takes: the frame's closure record.
using frame_closure_ref = const std::shared_ptr<frame_closure>&;
