#pragma once

// Sounds whose names come from map data or the server: looked up only in the
// sound pack, and a name the pack lacks is skipped (the pool logs it the
// first time; it is not tried again while the audio device is open).

#include <string>

#include "engine/sound/sound_pool.h"

// Whether `name` is worth trying (not known to be missing).
bool world_sound_known(const std::string& name);
// Notes whether a play of `name` found its sound; false when it did not.
bool note_world_sound(const std::string& name, const pool_item& item);

// A one-shot sound of g.p at (x, y, z), heard from g.me turned by
// g.facing. Null when the name is known to be missing or did not load.
pool_item play_world_3d(const std::string& name, double x, double y, double z,
                        double volume = 0);
// A one-shot sound of g.p without a position.
pool_item play_world_stationary(const std::string& name);
// One of "<surface>step1.ogg" .. "<surface>step5.ogg" at (x, y, z), a
// random one among those the pack holds; nothing for an empty surface.
void play_step_sound(const std::string& surface, double x, double y, double z);
