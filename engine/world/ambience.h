#pragma once

// The ambience sources of a map, kept playing while the listener is near
// them (looping sounds in a sound pool, started and stopped as the listener
// moves so a big map does not hold hundreds of live sources). They play
// under the pool's budget of loops: where more are heard than it allows,
// the most audible hold sources (sound_pool.h).

#include <string>
#include <vector>

#include "engine/sound/sound_pool.h"
#include "engine/world/area_index.h"
#include "engine/world/map.h"

class ambience_sources {
 public:
  // Sources further than this from the listener are stopped.
  static constexpr double hearing_distance = 60;

  // Takes the map's sources (stops any playing ones first).
  void set_sources(const std::vector<map_source>& sources);
  // Stops this list's playing sources and takes the list of `fresh` (made
  // by set_sources on any thread, none playing); `fresh` then holds the
  // old list, to be freed anywhere.
  void replace_with(ambience_sources& fresh, SoundPool& pool);

  // Starts the sources the listener at (x, y, z, theta) now hears and
  // stops the others. Ambiences ("amb") play only while the listener is
  // inside their box and not in an ignore-ambience area
  // (`ignore_ambience`); point sources ("src") whenever near. Sound names
  // the pack lacks are skipped (logged once by the pool).
  void update(SoundPool& pool, double x, double y, double z, double theta, bool ignore_ambience);

  void pause_all(SoundPool& pool);
  void resume_all(SoundPool& pool);
  // Destroys every playing source and forgets the list.
  void destroy_all(SoundPool& pool);

  bool paused() const { return paused_; }
  std::size_t playing() const { return playing_.size(); }

 private:
  struct entry {
    map_source source;
    pool_item item;
    bool refused = false;  // the pack lacks its sound: never retried
  };
  bool heard(const entry& e, double x, double y, double z, bool ignore_ambience) const;
  std::vector<entry> entries_;
  // Where each source can be heard from (an ambience's box; a point
  // source's box grown by the hearing distance), so that an update looks
  // at the sources heard where the listener is and at those playing, not
  // at every source of the map: a map of half a million took milliseconds
  // a look, four times a second.
  area_index heard_from_;
  std::vector<std::uint32_t> playing_;  // the entries with an item
  std::vector<std::uint32_t> near_;     // an update's sources heard from here
  bool paused_ = false;
};
