#pragma once

// The ambience sources of the current map, heard through g.p.

#include <vector>

#include "engine/world/map.h"

// Takes the sources of a newly loaded map (the old ones are destroyed).
void load_sources(const std::vector<map_source>& sources);
// Per frame: starts the sources near the player, stops the far ones.
void sourcecheckloop();
void destroy_all_sources();
void pause_all_sources();
void resume_all_sources();
