#pragma once

// The doors of the current map (g.doors) and their moves.

#include <memory>
#include <string>
#include <vector>

#include "engine/world/door.h"

// A door announced by the server ("door_at"): the position where it is
// used, the length of the move in ms, where the move ends, then the open,
// close and use sounds and the exit mark ("1" or "true": the door leads out
// of a house).
void spawn_door(double x, double y, double z, double time, double tx, double ty, double tz,
                const std::string& opensound, const std::string& closesound,
                const std::string& usesound, const std::string& exitdoor);
// The door spawn_door adds, made without adding it (any thread).
std::shared_ptr<door> make_door(double x, double y, double z, double time, double tx, double ty,
                                double tz, const std::string& opensound,
                                const std::string& closesound, const std::string& usesound,
                                const std::string& exitdoor);
// Drops every door.
void clear_doors();
// Puts `doors` in place of g's doors, as clear_doors and a spawn_door each
// would; `doors` then holds the old ones, to be dropped on any thread.
void replace_doors(std::vector<std::shared_ptr<door>>& doors);
// Ends the door move under way without its end (a match that ends): the
// player stays where they are, no door is left moving, dmoving is false.
void end_door_moves();
// Per frame, while a door the player used moves (dmoving): carries out the
// moves of doors marked moving. A move plays the
// open sound, takes its time, puts the player at the door's end point,
// reports the position, plays the close sound and gives movement back
// (can_move true, dmoving false). A move always ends.
void doorcheckloop();
