#pragma once

// The ambience sources of the current map, heard through g.p.

#include <vector>

#include "engine/world/ambience.h"
#include "engine/world/map.h"

// Takes the sources of a newly loaded map, made ready elsewhere (the old
// ones are stopped); `fresh` then holds the old list.
void replace_sources(ambience_sources& fresh);
// Per frame: starts the sources near the player, stops the far ones, and
// lets the loops waiting for a real source come in (sound_pool.h).
void sourcecheckloop();
void destroy_all_sources();
void pause_all_sources();
void resume_all_sources();
