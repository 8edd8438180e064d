#pragma once

// Moving sounds that the server creates, moves and destroys (g.msounds).

#include <cstddef>
#include <string>

// Bounds no real match reaches. A create beyond them is dropped and each
// kind of refusal is said once a match on stderr.
inline constexpr std::size_t max_msound_id_bytes = 256;
inline constexpr std::size_t max_msound_name_bytes = 256;  // sound (with ".ogg") and map names
// Sounds that are not playing: of another map, or not (yet) in the pack.
inline constexpr std::size_t max_waiting_msounds = 100000;
// Sounds with a loop (real or kept virtual by the sound pool's budget).
inline constexpr std::size_t max_looping_msounds = 10000;

// A looping sound `sound` (a pack name, ".ogg" added when missing) at
// (x, y, z) on `map`, at `volume` (-100..0), known by `id`. An id already
// in use is replaced.
void createmsound(const std::string& id, const std::string& sound, double x, double y, double z,
                  const std::string& map, double volume);
// Moves the sound and sets its volume; an unknown id changes nothing.
void updatemsound(const std::string& id, double x, double y, double z, double volume);
void destroymsound(const std::string& id);
void destroy_all_msounds();
// The frame's once-a-second clean-up: a sound of another map that played
// is dropped (it is never heard again); one that never started waits for
// its map.
void drop_msounds_of_other_maps();
// Per frame: starts the waiting sounds of the current map when the player
// has just reached it or the audio device and pack have just become ready.
void msoundloop();
