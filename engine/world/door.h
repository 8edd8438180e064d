#pragma once

// A door of the current map. The player uses it standing at (dx, dy, dz);
// the move then takes `time` milliseconds and ends at (tx, ty, tz), where
// the close sound plays.

#include <string>

#include "engine/timer/timer.h"

class door {
 public:
  // The position at which the door is used (compared with the player's
  // rounded position, so only whole values can match).
  double dx = 0, dy = 0, dz = 0;
  // Where the move ends.
  double tx = 0, ty = 0, tz = 0;
  double time = 0;         // length of the move in ms, within 0..max_door_time
  std::string opensound;   // heard where the move starts
  std::string closesound;  // heard where it ends
  std::string ds3;         // the door's sound, played and reported on use
  bool exitdoor = false;   // the door leads out of a house
  bool moving = false;     // a move through this door is under way

  // Set while a move runs: the timer counts from the first door step that
  // met the move.
  bool started = false;
  timer movetimer;
};

// No door move lasts longer than this, whatever the server or the map
// says, so movement always comes back.
inline constexpr double max_door_time = 10000;

// What one step of a door's move asks of the game.
enum class door_step { idle, started, finished };

// Advances the door's move: the first call after `moving` was set starts
// it (started), a call once `time` has passed ends it (finished; `moving`
// false again); otherwise idle.
door_step advance_door(door& d);
