#include "game/world/moving_sounds.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "engine/sound/audio.h"
#include "engine/world/moving_sound.h"
#include "engine/world/rotation.h"
#include "game/world/world_sounds.h"
#include "globals/globals.h"

namespace {

// What the module knows about g.msounds, so that a message finds its sound
// at once and a frame retries only what can have become playable.
struct msound_index {
  std::unordered_map<std::string, std::size_t> slot_of;  // id -> position in g.msounds
  // Per map, the ids of its sounds without a loop whose names may still
  // play. A name the pack lacks stays out: nothing brings it back.
  std::unordered_map<std::string, std::unordered_set<std::string>> waiting_on;
  std::size_t without_loop = 0;  // every sound without a loop, in waiting_on or not
  std::string map_tried;         // g.mapname when the waiting sounds were last tried
  bool audio_was_ready = false;
  // Each kind of refusal is said once a match.
  bool said_long_id = false, said_long_name = false, said_crowd = false, said_loops = false;
};

msound_index& msounds_known() {
  static msound_index index;
  return index;
}

void note_without_loop(msound_index& x, const moving_sound& m) {
  ++x.without_loop;
  if (world_sound_known(m.sound)) x.waiting_on[m.map].insert(m.id);
}

void leave_waiting_bucket(msound_index& x, const moving_sound& m) {
  const auto bucket = x.waiting_on.find(m.map);
  if (bucket == x.waiting_on.end()) return;
  bucket->second.erase(m.id);
  if (bucket->second.empty()) x.waiting_on.erase(bucket);
}

void forget_without_loop(msound_index& x, const moving_sound& m) {
  --x.without_loop;
  leave_waiting_bucket(x, m);
}

// Builds the index again from g.msounds after it was changed elsewhere.
// Empty entries and repeated ids are dropped so that each id has one slot.
void reindex_msounds() {
  auto& x = msounds_known();
  x.slot_of.clear();
  x.waiting_on.clear();
  x.without_loop = 0;
  std::erase_if(g.msounds, [&](const std::shared_ptr<moving_sound>& m) {
    return !m || !x.slot_of.emplace(m->id, x.slot_of.size()).second;
  });
  for (const auto& m : g.msounds)
    if (!m->loopint) note_without_loop(x, *m);
}

msound_index& msounds_index() {
  auto& x = msounds_known();
  if (x.slot_of.size() != g.msounds.size()) reindex_msounds();
  return x;
}

// The slot of `id` in g.msounds, or g.msounds.size() when none has it.
std::size_t slot_of_msound(const std::string& id) {
  if (id.size() > max_msound_id_bytes) return g.msounds.size();
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto& x = msounds_index();
    const auto it = x.slot_of.find(id);
    if (it == x.slot_of.end()) return g.msounds.size();
    if (it->second < g.msounds.size() && g.msounds[it->second]->id == id) return it->second;
    reindex_msounds();
  }
  return g.msounds.size();
}

double clamp_volume(double v) { return std::isfinite(v) ? std::clamp(v, -100.0, 0.0) : 0; }

bool may_loop_now(const moving_sound& m) { return m.map == g.mapname && world_sound_known(m.sound); }

// Every sound with a loop holds a pool item, real or virtual: their number
// is bounded as the waiting ones are.
bool loops_full() {
  const auto& x = msounds_known();
  return g.msounds.size() - std::min(x.without_loop, g.msounds.size()) >= max_looping_msounds;
}

// Starts the loop of a sound of the current map that has none yet.
void start(moving_sound& m) {
  if (m.loopint || !may_loop_now(m) || loops_full()) return;
  // Under the pool's budget of loops: beyond it the loop waits, placed,
  // for its turn to be among the most audible.
  auto item = g.p.play_budgeted_loop_3d(m.sound, g.me.x, g.me.y, g.me.z, m.x, m.y, m.z,
                                        calculate_theta(g.facing), {0, 0, 0, 0, 0, 0}, m.volume);
  if (note_world_sound(m.sound, item)) m.loopint = std::move(item);
}

// start() for a sound counted as without a loop.
void start_waiting_msound(msound_index& x, moving_sound& m) {
  start(m);
  if (m.loopint)
    forget_without_loop(x, m);
  else if (!world_sound_known(m.sound))
    leave_waiting_bucket(x, m);  // the pack lacks it: never worth a retry
}

void stop(moving_sound& m) {
  if (m.loopint) g.p.destroy_sound(m.loopint);
  m.loopint = nullptr;
}

void refuse_msound_once(bool& said, const std::string& why) {
  if (said) return;
  said = true;
  std::cerr << "createmsound: refused " << why << "\n";
}

bool msound_within_bounds(const std::string& id, const std::string& sound, const std::string& map) {
  auto& x = msounds_known();
  if (id.size() > max_msound_id_bytes) {
    refuse_msound_once(x.said_long_id, "an identifier of " + std::to_string(id.size()) + " bytes (at most " +
                                    std::to_string(max_msound_id_bytes) + "); such ones are dropped");
    return false;
  }
  const std::size_t stored = sound.ends_with(".ogg") ? sound.size() : sound.size() + 4;
  const std::size_t longest = std::max(stored, map.size());
  if (longest > max_msound_name_bytes) {
    refuse_msound_once(x.said_long_name, "a sound or map name of " + std::to_string(longest) + " bytes (at most " +
                                      std::to_string(max_msound_name_bytes) + "); such ones are dropped");
    return false;
  }
  return true;
}

void retry_msounds_waiting_on(msound_index& x, const std::string& map) {
  const auto bucket = x.waiting_on.find(map);
  if (bucket == x.waiting_on.end()) return;
  // start_waiting_msound may drop the bucket: work from a copy of its ids.
  const std::vector<std::string> ids(bucket->second.begin(), bucket->second.end());
  for (const std::string& id : ids) {
    const std::size_t slot = slot_of_msound(id);
    if (slot < g.msounds.size()) start_waiting_msound(x, *g.msounds[slot]);
  }
}

}  // namespace

void createmsound(const std::string& id, const std::string& sound, double x, double y, double z,
                  const std::string& map, double volume) {
  if (!msound_within_bounds(id, sound, map)) return;
  destroymsound(id);
  auto m = std::make_shared<moving_sound>();
  m->id = id;
  m->sound = sound.ends_with(".ogg") ? sound : sound + ".ogg";
  m->map = map;
  m->x = x;
  m->y = y;
  m->z = z;
  m->volume = clamp_volume(volume);
  auto& index = msounds_index();
  if (may_loop_now(*m) && loops_full()) {
    refuse_msound_once(index.said_loops, "a moving sound beyond the " + std::to_string(max_looping_msounds) +
                                             " that play already; further ones are dropped");
    return;
  }
  start(*m);
  if (!m->loopint) {
    if (index.without_loop >= max_waiting_msounds) {
      refuse_msound_once(index.said_crowd, "a moving sound that cannot play yet: " +
                                        std::to_string(max_waiting_msounds) +
                                        " are waiting already; further ones are dropped");
      return;
    }
    note_without_loop(index, *m);
  }
  index.slot_of.emplace(id, g.msounds.size());
  g.msounds.push_back(std::move(m));
}

void updatemsound(const std::string& id, double x, double y, double z, double volume) {
  const std::size_t slot = slot_of_msound(id);
  if (slot == g.msounds.size()) return;
  moving_sound& m = *g.msounds[slot];
  m.x = x;
  m.y = y;
  m.z = z;
  m.volume = clamp_volume(volume);
  if (!m.loopint) return start_waiting_msound(msounds_index(), m);
  g.p.move_sound_3d(m.loopint, x, y, z, m.volume, calculate_theta(g.facing));
}

void destroymsound(const std::string& id) {
  const std::size_t slot = slot_of_msound(id);
  if (slot == g.msounds.size()) return;
  auto& x = msounds_index();
  if (!g.msounds[slot]->loopint) forget_without_loop(x, *g.msounds[slot]);
  stop(*g.msounds[slot]);
  // The last sound takes the freed slot.
  if (slot + 1 != g.msounds.size()) {
    g.msounds[slot] = std::move(g.msounds.back());
    x.slot_of[g.msounds[slot]->id] = slot;
  }
  g.msounds.pop_back();
  x.slot_of.erase(id);
}

void destroy_all_msounds() {
  for (const auto& m : g.msounds)
    if (m) stop(*m);
  g.msounds.clear();
  msounds_known() = msound_index{};
}

void drop_msounds_of_other_maps() {
  const auto dropped = std::erase_if(g.msounds, [](const std::shared_ptr<moving_sound>& m) {
    if (m && (m->map == g.mapname || !m->loopint)) return false;
    if (m) g.p.destroy_sound(m->loopint);
    return true;
  });
  if (dropped) reindex_msounds();
}

// A sound without a loop can start only when the player reaches its map or
// the audio device and pack become ready; nothing else is worth a retry.
void msoundloop() {
  auto& x = msounds_index();
  const bool ready = audio_is_open() && sound_pack_error().empty();
  const bool audio_came = ready && !x.audio_was_ready;
  x.audio_was_ready = ready;
  if (!audio_came && g.mapname == x.map_tried) return;
  x.map_tried = g.mapname;
  retry_msounds_waiting_on(x, g.mapname);
}
