#pragma once

// The ambience sources of the current map, heard through g.p.

// Per frame: starts the sources near the player, stops the far ones.
void sourcecheckloop();
void destroy_all_sources();
void pause_all_sources();
void resume_all_sources();
