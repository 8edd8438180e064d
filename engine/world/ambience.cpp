#include "engine/world/ambience.h"

#include "engine/sound/audio.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
  playing_.clear();
  std::vector<area_box> reach;
  reach.reserve(sources.size());
  for (const map_source& s : sources) {
    entries_.push_back({s, nullptr, false});
    area_box b = s.box;
    if (!s.ambience) {
      // Within the index's bounds, as the listener's place is when looked
      // up: what holds it then holds the place looked up.
      const double d = hearing_distance, lim = area_index::limit;
      b = {std::max(b.minx - d, -lim), std::min(b.maxx + d, lim), std::max(b.miny - d, -lim),
           std::min(b.maxy + d, lim),  std::max(b.minz - d, -lim), std::min(b.maxz + d, lim)};
    }
    reach.push_back(b);
  }
  heard_from_.build(reach);
}

bool ambience_sources::heard(const entry& e, double x, double y, double z,
                             bool ignore_ambience) const {
  const area_box& b = e.source.box;
  return e.source.ambience ? b.contains(x, y, z) && !ignore_ambience
                           : distance_to(b, x, y, z) <= hearing_distance;
}

void ambience_sources::update(SoundPool& pool, double x, double y, double z, double theta,
                              bool ignore_ambience) {
  if (paused_) return;
  for (std::size_t k = 0; k < playing_.size();) {
    entry& e = entries_[playing_[k]];
    if (heard(e, x, y, z, ignore_ambience)) {
      ++k;
      continue;
    }
    pool.destroy_sound(e.item);
    e.item = nullptr;
    playing_[k] = playing_.back();
    playing_.pop_back();
  }
  const double lim = area_index::limit;
  heard_from_.holding(std::clamp(x, -lim, lim), std::clamp(y, -lim, lim), std::clamp(z, -lim, lim),
                      near_);
  // Only those not started yet, in the map's order: where a crowd of
  // sources is heard, most have started on an earlier look.
  std::erase_if(near_, [&](std::uint32_t id) {
    const entry& e = entries_[id];
    return e.item || e.refused || !heard(e, x, y, z, ignore_ambience);
  });
  std::sort(near_.begin(), near_.end());
  for (const std::uint32_t id : near_) {
    entry& e = entries_[id];
    const area_box& b = e.source.box;
    if (e.source.ambience) {
      e.item = pool.play_budgeted_loop_stationary(e.source.sound, e.source.volume);
    } else {
      // Centred in its box and spread over it.
      const double cx = (b.minx + b.maxx) / 2, cy = (b.miny + b.maxy) / 2, cz = (b.minz + b.maxz) / 2;
      e.item = pool.play_budgeted_loop_3d(
          e.source.sound, x, y, z, cx, cy, cz, theta,
          {cx - b.minx, b.maxx - cx, cy - b.miny, b.maxy - cy, cz - b.minz, b.maxz - cz}, e.source.volume);
    }
    if (!e.item->started()) {
      // Only an open device and pack that lack the name say it is missing,
      // not a start that found no source.
      e.refused = audio_is_open() && sound_pack_error().empty() && !sound_in_pack(e.source.sound);
      e.item = nullptr;
      continue;
    }
    playing_.push_back(id);
  }
}

void ambience_sources::pause_all(SoundPool& pool) {
  paused_ = true;
  for (const std::uint32_t id : playing_) pool.pause_sound(entries_[id].item);
}

void ambience_sources::resume_all(SoundPool& pool) {
  paused_ = false;
  for (const std::uint32_t id : playing_) pool.resume_sound(entries_[id].item);
}

void ambience_sources::replace_with(ambience_sources& fresh, SoundPool& pool) {
  for (const std::uint32_t id : playing_) {
    pool.destroy_sound(entries_[id].item);
    entries_[id].item = nullptr;
  }
  playing_.clear();
  entries_.swap(fresh.entries_);
  std::swap(heard_from_, fresh.heard_from_);
  playing_.swap(fresh.playing_);  // none playing in either
  paused_ = false;
}

void ambience_sources::destroy_all(SoundPool& pool) {
  for (const std::uint32_t id : playing_) pool.destroy_sound(entries_[id].item);
  playing_.clear();
  entries_.clear();
  heard_from_.clear();
  paused_ = false;
}
