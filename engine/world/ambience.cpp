#include "engine/world/ambience.h"

#include "engine/sound/audio.h"

#include <algorithm>
#include <cmath>

namespace {

// Distance from the point to the nearest point of the box.
double distance_to(const area_box& b, double x, double y, double z) {
  const double dx = std::clamp(x, b.minx, b.maxx) - x;
  const double dy = std::clamp(y, b.miny, b.maxy) - y;
  const double dz = std::clamp(z, b.minz, b.maxz) - z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void ambience_sources::set_sources(const std::vector<map_source>& sources) {
  entries_.clear();
  entries_.reserve(sources.size());
  for (const map_source& s : sources) entries_.push_back({s, nullptr, false});
}

void ambience_sources::update(SoundPool& pool, double x, double y, double z, double theta,
                              bool ignore_ambience) {
  if (paused_) return;
  for (entry& e : entries_) {
    const area_box& b = e.source.box;
    const bool hear = e.source.ambience
                          ? b.contains(x, y, z) && !ignore_ambience
                          : distance_to(b, x, y, z) <= hearing_distance;
    if (hear && !e.item && !e.refused) {
      if (e.source.ambience) {
        e.item = pool.play_stationary_extended(e.source.sound, true, 0, 0, e.source.volume);
      } else {
        // Centred in its box and spread over it.
        const double cx = (b.minx + b.maxx) / 2, cy = (b.miny + b.maxy) / 2,
                     cz = (b.minz + b.maxz) / 2;
        e.item = pool.play_extended_3d(e.source.sound, x, y, z, cx, cy, cz, theta, cx - b.minx,
                                       b.maxx - cx, cy - b.miny, b.maxy - cy, cz - b.minz,
                                       b.maxz - cz, true, 0, 0, e.source.volume);
      }
      if (!e.item->handle->loaded()) {
        // Only an open device and pack that refuse the name say it is missing.
        e.refused = audio_is_open() && sound_pack_error().empty();
        e.item = nullptr;
      }
    } else if (!hear && e.item) {
      pool.destroy_sound(e.item);
      e.item = nullptr;
    }
  }
}

void ambience_sources::pause_all(SoundPool& pool) {
  paused_ = true;
  for (entry& e : entries_)
    if (e.item) pool.pause_sound(e.item);
}

void ambience_sources::resume_all(SoundPool& pool) {
  paused_ = false;
  for (entry& e : entries_)
    if (e.item) pool.resume_sound(e.item);
}

void ambience_sources::replace_with(ambience_sources& fresh, SoundPool& pool) {
  for (entry& e : entries_) {
    if (e.item) pool.destroy_sound(e.item);
    e.item = nullptr;
  }
  entries_.swap(fresh.entries_);
  paused_ = false;
}

void ambience_sources::destroy_all(SoundPool& pool) {
  for (entry& e : entries_)
    if (e.item) pool.destroy_sound(e.item);
  entries_.clear();
  paused_ = false;
}

std::size_t ambience_sources::playing() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const entry& e) { return e.item; }));
}
