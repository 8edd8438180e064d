#pragma once

// The other players present (g.players), by name.

#include <memory>
#include <string>

#include "engine/world/player_list.h"

int get_player_index(const std::string& name);
// Appends the new player at the end of g.players (see player_list.h).
void spawn_player(double x, double y, double z, const std::string& map, const std::string& name,
                  int samplerate);
// Takes the player out of g.players and stops its voice.
void remove_player(const std::string& name);
// The player walked: the new position and facing, and, on the listener's
// map, that player's footstep heard where it now stands.
void update_player_coordinates(const std::string& map, double x, double y, double z,
                               const std::string& name, int facing);
// The player was put somewhere (no footstep).
void update_player_coordinates2(const std::string& map, double x, double y, double z,
                                const std::string& name, int facing);

// Lets player::position_voicechat_sound() place voices for the listener at
// g.me, turned by g.facing (done once when the game module loads; the
// player functions above do it too).
void install_voice_listener();
