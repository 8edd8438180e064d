#pragma once

// Moving sounds that the server creates, moves and destroys (g.msounds).

#include <string>

// A looping sound `sound` (a pack name, ".ogg" added when missing) at
// (x, y, z) on `map`, at `volume` (-100..0), known by `id`. An id already
// in use is replaced.
void createmsound(const std::string& id, const std::string& sound, double x, double y, double z,
                  const std::string& map, double volume);
// Moves the sound and sets its volume; an unknown id changes nothing.
void updatemsound(const std::string& id, double x, double y, double z, double volume);
void destroymsound(const std::string& id);
void destroy_all_msounds();
// Per frame: places every moving sound of the current map for the listener.
void msoundloop();
