#pragma once

// A sound that the server moves over the map (a vehicle, a projectile): a
// looping sound in a sound pool, known by the server's identifier.

#include <string>

#include "engine/sound/sound_pool.h"

class moving_sound {
 public:
  std::string id;
  std::string sound;  // file name in the sound pack
  std::string map;    // the map it belongs to
  double x = 0, y = 0, z = 0;
  double volume = 0;  // -100..0
  // Its looping sound in the pool; null when it could not be started.
  pool_item loopint;
};
