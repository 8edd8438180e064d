#pragma once

// The list of the other players present, kept in the order they arrived.
// Records are shared: the voice playback thread holds a player while it
// plays a batch of it, so a record may outlive its place in the list.

#include <memory>
#include <string>
#include <vector>

#include "engine/world/player.h"

// Far more players than any match holds: a server that announces more is
// not followed (each one refused is named on stderr), so that the list
// and the lookups by name stay bounded.
inline constexpr std::size_t max_players = 10000;

using player_list = std::vector<std::shared_ptr<player>>;

// The position of the player called `name`, or -1.
int get_player_index(const player_list& players, const std::string& name);

// Appends a new record (position, map, name, voice sample rate) at the end:
// callers take the last element as the new player. A player of that name
// already listed is taken out first (its voice stopped), so a name is never
// listed twice. A sample rate that Opus cannot decode at is refused with
// std::invalid_argument, before anything changes. A new name while
// max_players are listed is refused: nothing changes, one line goes to
// stderr and the result is null.
std::shared_ptr<player> spawn_player(player_list& players, double x, double y, double z,
                                     const std::string& map, const std::string& name,
                                     int samplerate);

// Takes the named player out of the list and stops its voice playback
// (stop_voice) before its OpenAL objects can go. Returns the
// removed record (null when no player has the name) so the caller may
// still use it; the last holder frees its OpenAL objects.
std::shared_ptr<player> remove_player(player_list& players, const std::string& name);

// Moves the named player (no effect for a name not listed). Returns the
// record when the player changed position, null otherwise.
std::shared_ptr<player> update_player_coordinates(player_list& players, const std::string& map,
                                                  double x, double y, double z,
                                                  const std::string& name, int facing);

// Opus decodes at these rates only.
bool valid_voice_samplerate(int samplerate);
