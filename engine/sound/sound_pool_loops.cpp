// The pool's budget of real sources for the world's looping sounds: which
// loops hold a source, which are kept virtual, and swapping them as the
// listener moves (sound_pool.h).

#include <algorithm>
#include <cmath>

#include "engine/sound/sound_cache.h"
#include "engine/sound/sound_log.h"
#include "engine/sound/sound_pool.h"

namespace {

// Rolloffs as the pool places its sounds (sound_pool.cpp).
constexpr double loop_rolloff = 0.5;
constexpr double distant_loop_rolloff = 0.1;

// An ambience the listener is inside is heard whatever plays around it: it
// ranks above any sound placed in 3-D.
constexpr double ambience_priority = 1e9;

// A loop that holds the source a ranking gave it is ranked as if twice as
// loud (3 dB): two loops at nearly the same distance do not trade places on
// every step. One that started while nothing competed has no such claim.
constexpr double holding_bonus = 2;

// The listener moves this far (squared, in tiles) before the loops are
// ranked again for its place.
constexpr double rank_again_after_squared = 0.25;

// The loops are ranked again at most this often, however often the listener
// or the loops move: a ranking looks at every loop, and a crowd of them
// ranked on every frame cost the frame what the crowd is.
constexpr std::chrono::milliseconds rank_interval{100};

double volume_power(double volume) { return std::pow(10.0, std::clamp(volume, -100.0, 0.0) / 10); }

}  // namespace

pool_item SoundPool::play_budgeted_loop_3d(const std::string& name, double lx, double ly, double lz,
                                           double sx, double sy, double sz, double theta,
                                           const double (&ranges)[6], double volume) {
  if (!max_real_loops)
    return play_extended_3d(name, lx, ly, lz, sx, sy, sz, theta, ranges[0], ranges[1], ranges[2],
                            ranges[3], ranges[4], ranges[5], true, 0, 0, volume);
  return add_budgeted_loop(name, placed_item(lx, ly, lz, sx, sy, sz, theta, ranges), volume);
}

pool_item SoundPool::play_budgeted_loop_stationary(const std::string& name, double volume) {
  if (!max_real_loops) return play_stationary_extended(name, true, 0, 0, volume);
  return add_budgeted_loop(name, fresh_item(), volume);
}

pool_item SoundPool::add_budgeted_loop(const std::string& name, pool_item item, double volume) {
  item->filename = name;
  item->looping = true;
  item->budgeted = true;
  item->volume = std::isfinite(volume) ? std::clamp(volume, -100.0, 0.0) : 0;
  item->loop_power = volume_power(item->volume);
  item->loop_began = std::chrono::steady_clock::now();
  // While the budget has room nothing competes for it: the loop starts now.
  if (loops_.size() < max_real_loops && starts_left_ > 0) {
    --starts_left_;
    start(name, item, true, 0, item->volume, 100, false);
    if (!items.empty() && items.back() == item) {
      ++real_loops_;
      auto& st = item->handle->state();
      std::lock_guard lock(st.m);
      item->loop_seconds = st.play_seconds();
    }
  }
  if (items.empty() || items.back() != item) {
    std::string error;
    const auto data = cached_sound(name, error);
    if (!data) {
      // Refused as any sound whose name does not load, said once by the layer.
      auto& st = item->handle->state();
      std::lock_guard lock(st.m);
      item->handle->take_locked(name, nullptr, error);
      return item;
    }
    item->virtual_voice = true;
    item->loop_seconds = data->sample_rate > 0 ? static_cast<double>(data->frames) / data->sample_rate : 0;
  }
  item->loop_slot = loops_.size();
  loops_.push_back(item);
  loops_moved_ = true;
  return item;
}

void SoundPool::forget_budgeted_loop(sound_pool_item& item) {
  const std::size_t slot = item.loop_slot;
  if (slot >= loops_.size() || loops_[slot].get() != &item) return;
  if (!item.virtual_voice) --real_loops_;
  if (slot + 1 != loops_.size()) {
    loops_[slot] = std::move(loops_.back());
    loops_[slot]->loop_slot = slot;
  }
  loops_.pop_back();
  item.budgeted = false;
  loops_moved_ = true;
}

bool SoundPool::move_sound_3d(const pool_item& item, double x, double y, double z, double volume,
                              double theta) {
  if (!item || item->destroyed || !item->placed_3d) return false;
  if (!item->budgeted && std::find(items.begin(), items.end(), item) == items.end()) return false;
  item->x = x;
  item->y = y;
  item->z = z;
  item->volume = std::isfinite(volume) ? std::clamp(volume, -100.0, 0.0) : 0;
  item->loop_power = volume_power(item->volume);
  if (item->budgeted) loops_moved_ = true;
  if (item->virtual_voice) return true;
  item->handle->volume = static_cast<float>(item->volume);
  theta_ = theta;
  place(*item);
  return true;
}

double SoundPool::audibility(const sound_pool_item& item) const {
  if (!item.placed_3d) return ambience_priority * item.loop_power;
  const double d = std::sqrt(distance_squared(item));
  if (max_distance > 0 && d > max_distance) return item.loop_power / (1 + d) / ambience_priority;
  // OpenAL's clamped inverse distance, reference distance one tile.
  const double gain = 1 / (1 + (item.distant ? distant_loop_rolloff : loop_rolloff) * std::max(d - 1, 0.0));
  return item.loop_power * gain * gain;
}

void SoundPool::rank_loops() {
  loops_moved_ = false;
  ranked_x_ = lx_;
  ranked_y_ = ly_;
  ranked_z_ = lz_;
  to_start_.clear();
  to_stop_.clear();
  ranked_.clear();
  // A paused loop keeps what it holds until it plays again.
  std::size_t room = max_real_loops, ambiences = 0, placed = 0;
  for (std::size_t slot = 0; slot < loops_.size(); ++slot) {
    const sound_pool_item& item = *loops_[slot];
    if (item.paused) {
      if (!item.virtual_voice && room) --room;
      continue;
    }
    ++(item.placed_3d ? placed : ambiences);
    const bool holds = !item.virtual_voice && item.loop_chosen;
    ranked_.push_back({audibility(item) * (holds ? holding_bonus : 1), slot});
  }
  // Ambiences rank above every sound placed in 3-D, and among themselves
  // by volume alone.
  ranked_anywhere_ = placed == 0 || ambiences >= room;
  const auto louder = [](const ranked_loop& a, const ranked_loop& b) { return a.score > b.score; };
  const std::size_t chosen = std::min(room, ranked_.size());
  if (chosen < ranked_.size())
    std::nth_element(ranked_.begin(), ranked_.begin() + static_cast<std::ptrdiff_t>(chosen), ranked_.end(), louder);
  for (std::size_t k = chosen; k < ranked_.size(); ++k) {
    const pool_item& item = loops_[ranked_[k].slot];
    item->loop_chosen = false;
    if (!item->virtual_voice) to_stop_.push_back(item);
  }
  for (std::size_t k = 0; k < chosen; ++k) loops_[ranked_[k].slot]->loop_chosen = true;
  // The loudest of those to come in start first.
  std::sort(ranked_.begin(), ranked_.begin() + static_cast<std::ptrdiff_t>(chosen), louder);
  for (std::size_t k = chosen; k-- > 0;)
    if (loops_[ranked_[k].slot]->virtual_voice) to_start_.push_back(loops_[ranked_[k].slot]);
}

bool SoundPool::bring_in(const pool_item& item) {
  // Where the loop has got to since it began, as if it had played all along.
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - item->loop_began).count();
  const double offset_ms = item->loop_seconds > 0 ? std::fmod(std::max(elapsed, 0.0), item->loop_seconds) * 1000 : 0;
  item->virtual_voice = false;
  start(item->filename, item, true, offset_ms, item->volume, 100, false);
  if (items.empty() || items.back() != item) {
    item->virtual_voice = true;
    return false;
  }
  ++real_loops_;
  return true;
}

void SoundPool::send_out(const pool_item& item) {
  close_keeping_source(*item, false);
  log_sound("stop", item->filename);
  std::erase(items, item);
  item->virtual_voice = true;
  --real_loops_;
}

void SoundPool::keep_loops_within_budget() {
  if (!max_real_loops) return;
  const double dx = lx_ - ranked_x_, dy = ly_ - ranked_y_, dz = lz_ - ranked_z_;
  const bool listener_moved = !ranked_anywhere_ && dx * dx + dy * dy + dz * dz >= rank_again_after_squared;
  rank_due_ = !loops_.empty() && (loops_moved_ || listener_moved);
  if (rank_due_) {
    const auto now = std::chrono::steady_clock::now();
    if (now - ranked_at_ >= rank_interval) {
      ranked_at_ = now;
      rank_due_ = false;
      rank_loops();
    }
  }
  const auto gone = [](const pool_item& item) { return item->destroyed || !item->budgeted; };
  while (starts_left_ > 0 && !to_start_.empty()) {
    pool_item item = std::move(to_start_.back());
    to_start_.pop_back();
    if (gone(item) || !item->virtual_voice || item->paused) continue;
    while (real_loops_ >= max_real_loops && !to_stop_.empty()) {
      pool_item out = std::move(to_stop_.back());
      to_stop_.pop_back();
      if (!gone(out) && !out->virtual_voice && !out->paused) send_out(out);
    }
    if (real_loops_ >= max_real_loops) {
      to_start_.clear();  // nothing left to give way; ranked again when something moves
      break;
    }
    --starts_left_;
    if (!bring_in(item)) {
      // The layer has no source left: ranked and tried again next frame.
      to_start_.clear();
      loops_moved_ = true;
      break;
    }
  }
  starts_left_ = max_loop_starts_per_frame;
}

bool SoundPool::loops_settling() const { return rank_due_ || !to_start_.empty(); }

void SoundPool::clear_loops() {
  for (const pool_item& item : loops_) {
    if (item->virtual_voice) item->destroyed = true;
    item->budgeted = false;
  }
  loops_.clear();
  to_start_.clear();
  to_stop_.clear();
  real_loops_ = 0;
  loops_moved_ = false;
  rank_due_ = false;
}
