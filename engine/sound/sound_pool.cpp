#include "engine/sound/sound_pool.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "engine/sound/device.h"
#include "engine/sound/sound_log.h"
#include "engine/sound/sound_state.h"
#include "engine/sound/source_start.h"

namespace {

// Distance roll-off (OpenAL's inverse-distance model, reference distance one
// tile): an ordinary sound is at a tenth of its amplitude about 19 tiles
// away; a distant one keeps that much up to about 90 tiles.
constexpr float normal_rolloff = 0.5f;
constexpr float distant_rolloff = 0.1f;

// The clock of the end checks: the system's coarse monotonic clock, which
// costs next to nothing to read on every start. Its few milliseconds of
// grain only make a check that much later, and a check that comes early
// looks again.
std::chrono::steady_clock::time_point end_check_clock() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return std::chrono::steady_clock::time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
}

double pan_angle(double pan) { return std::clamp(pan, -100.0, 100.0) / 100.0 * std::numbers::pi / 2; }

}  // namespace

SoundPool::SoundPool() = default;

SoundPool::~SoundPool() { destroy_all(); }

pool_item SoundPool::start(const std::string& name, const pool_item& item, bool looping,
                           double offset, double start_volume, double start_pitch,
                           bool start_paused) {
  const auto now = end_check_clock();
  check_ended(now);
  item->filename = name;
  item->looping = looping;
  sound& s = *item->handle;
  s.player.stationary = !item->placed_3d;
  std::string error;
  auto data = cached_sound(name, error);
  // Before the layer is asked for a source: the sound that makes room
  // leaves its source for this one.
  if (data && max_one_shots_3d && takeable_one_shot(*item)) keep_one_shots_bounded(now);
  // Only when the layer has no source to spare: a look at every item.
  if (data && kept_.empty() && !sound_source_available()) make_room();
  double seconds = 0;
  {
    // One hold of the sound's lock for the whole start, load included: it
    // is the hot path of every shot and step.
    auto& st = s.state();
    std::lock_guard lock(st.m);
    if (data && !st.source && !kept_.empty()) reuse_kept_source(st, data.get());
    if (!s.take_locked(name, std::move(data), error)) return item;
    st.set_volume(static_cast<float>(start_volume));
    st.set_pitch(static_cast<float>(start_pitch));
    item->start_pitch = st.pitch;
    st.start_offset = offset > 0 && std::isfinite(offset) ? static_cast<float>(offset / 1000.0) : 0;
    place(*item, st);
    if (start_paused) {
      item->paused = true;
    } else if (!st.start(looping, s.player.stationary, s.player.alhrtf)) {
      return item;
    }
    seconds = st.play_seconds();
  }
  items.push_back(item);
  schedule_end_check(item, now, seconds);
  log_sound("play", name);
  return item;
}

pool_item SoundPool::placed_item(double lx, double ly, double lz, double sx, double sy, double sz,
                                 double theta, const double (&ranges)[6]) {
  lx_ = lx;
  ly_ = ly;
  lz_ = lz;
  theta_ = theta;
  auto item = fresh_item();
  item->placed_3d = true;
  item->x = sx;
  item->y = sy;
  item->z = sz;
  set_ranges(*item, ranges);
  return item;
}

pool_item SoundPool::start_3d(const std::string& name, double lx, double ly, double lz, double sx,
                              double sy, double sz, double theta, const double (&ranges)[6],
                              bool looping, double offset, double start_pan, double start_volume,
                              double start_pitch, bool persistent, bool distant) {
  auto item = placed_item(lx, ly, lz, sx, sy, sz, theta, ranges);
  item->persistent = persistent;
  item->distant = distant;
  item->pan = start_pan;
  return start(name, item, looping, offset, start_volume, start_pitch, false);
}

void SoundPool::set_ranges(sound_pool_item& item, const double (&r)[6]) {
  // A negative or non-finite extent would turn the box inside out.
  auto extent = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
  item.left = extent(r[0]);
  item.right = extent(r[1]);
  item.back = extent(r[2]);
  item.forward = extent(r[3]);
  item.lower = extent(r[4]);
  item.upper = extent(r[5]);
}

void SoundPool::place(sound_pool_item& item) {
  auto& st = item.handle->state();
  std::lock_guard lock(st.m);
  place(item, st);
}

SoundPool::listener_offset SoundPool::offset_of(const sound_pool_item& item) const {
  return {std::clamp(lx_, item.x - item.left, item.x + item.right) - lx_,
          std::clamp(ly_, item.y - item.back, item.y + item.forward) - ly_,
          std::clamp(lz_, item.z - item.lower, item.z + item.upper) - lz_};
}

double SoundPool::distance_squared(const sound_pool_item& item) const {
  const auto [dx, dy, dz] = offset_of(item);
  return dx * dx + dy * dy + dz * dz;
}

void SoundPool::place(sound_pool_item& item, sound_state& st) {
  float x = 0, y = 0, z = 0, gain = 1, shift = 0, rolloff = 0;
  if (item.placed_3d) {
    const auto [dx, dy, dz] = offset_of(item);
    // Into the listener's frame: theta turns it right (clockwise from above),
    // and the pan turns the heard direction further.
    turn_to(theta_ + pan_angle(item.pan));
    const double side = dx * cos_ - dy * sin_;
    const double ahead = dx * sin_ + dy * cos_;
    const double dist = std::sqrt(dx * dx + dy * dy + dz * dz);
    x = static_cast<float>(side);
    y = static_cast<float>(dz);
    z = static_cast<float>(-ahead);
    rolloff = item.distant ? distant_rolloff : normal_rolloff;
    if (max_distance > 0 && dist > max_distance) gain = 0;
    if (dist > 0 && ahead < 0) shift = static_cast<float>(-behind_pitch_decrease * (-ahead / dist));
  } else if (item.pan != 0) {
    turn_to(pan_angle(item.pan));
    x = static_cast<float>(sin_);
    z = static_cast<float>(-cos_);
  }
  st.x = x;
  st.y = y;
  st.z = z;
  st.rolloff = rolloff;
  st.place_gain = gain;
  st.pitch_shift = shift;
  st.apply_place();
}

void SoundPool::turn_to(double angle) {
  if (angle == angle_) return;
  angle_ = angle;
  cos_ = std::cos(angle);
  sin_ = std::sin(angle);
}

void SoundPool::schedule_end_check(const pool_item& item, std::chrono::steady_clock::time_point now,
                                   double seconds) {
  if (item->looping || item->persistent || item->paused) return;
  item->ends_at = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  // Checks of sounds destroyed before their end stay behind in the heap;
  // once they outnumber the sounds alive they are cleared out, so the heap
  // stays as small as the pool however many sounds come and go. A check
  // whose item went on to a new sound is one of them.
  if (end_checks_.size() >= 2 * items.size() + 64) {
    std::erase_if(end_checks_, [](const end_check& c) {
      auto item = c.item.lock();
      return !item || item->destroyed || item->uses != c.uses;
    });
    std::make_heap(end_checks_.begin(), end_checks_.end(), std::greater<>{});
  }
  end_checks_.push_back({item->ends_at, item, item->uses});
  std::push_heap(end_checks_.begin(), end_checks_.end(), std::greater<>{});
}

void SoundPool::check_ended(std::chrono::steady_clock::time_point now) {
  // A sound still playing at its check (a lowered pitch, a late mixer) is
  // looked at again a little later.
  constexpr auto again = std::chrono::milliseconds(50);
  while (!end_checks_.empty() && end_checks_.front().due <= now) {
    std::pop_heap(end_checks_.begin(), end_checks_.end(), std::greater<>{});
    pool_item item = end_checks_.back().item.lock();
    const unsigned uses = end_checks_.back().uses;
    end_checks_.pop_back();
    if (!item || item->uses != uses || item->destroyed || item->looping || item->persistent || item->paused)
      continue;
    auto it = std::find(items.begin(), items.end(), item);
    if (it == items.end()) continue;
    if (!close_keeping_source(*item, true)) {
      end_checks_.push_back({now + again, item, uses});
      std::push_heap(end_checks_.begin(), end_checks_.end(), std::greater<>{});
      continue;
    }
    log_sound("stop", item->filename);
    items.erase(it);
    retire(std::move(item));
  }
}

void SoundPool::drop_finished() {
  std::erase_if(items, [this](const pool_item& item) {
    if (item->looping || item->persistent || item->paused || !close_keeping_source(*item, true)) return false;
    log_sound("stop", item->filename);
    retire(item);
    return true;
  });
}

bool SoundPool::takeable_one_shot(const sound_pool_item& item) {
  return item.placed_3d && !item.looping && !item.persistent && !item.paused && !item.destroyed;
}

void SoundPool::keep_one_shots_bounded(std::chrono::steady_clock::time_point now) {
  // Fewer items than the bound cannot hold that many one-shots.
  if (items.size() < max_one_shots_3d) return;
  std::size_t count = 0;
  pool_item ended, farthest;
  double farthest_distance = -1;
  // `items` is in the order the sounds started: the first ended is the oldest.
  for (const pool_item& item : items) {
    if (!takeable_one_shot(*item)) continue;
    ++count;
    if (ended) continue;
    if (item->ends_at <= now) {
      ended = item;
      continue;
    }
    const double distance = distance_squared(*item);
    if (distance > farthest_distance) {
      farthest_distance = distance;
      farthest = item;
    }
  }
  if (count < max_one_shots_3d) return;
  destroy_sound(ended ? ended : farthest);
}

bool SoundPool::make_room() {
  pool_item farthest;
  double farthest_distance = -1;
  for (const pool_item& item : items) {
    if (item->looping || item->persistent || item->paused || item->destroyed) continue;
    if (!item->handle->player.playing()) {
      pool_item finished = item;  // destroy_sound takes it out of `items`
      return destroy_sound(finished);
    }
    if (!item->placed_3d) continue;
    const double distance = distance_squared(*item);
    if (distance > farthest_distance) {
      farthest_distance = distance;
      farthest = item;
    }
  }
  return farthest && destroy_sound(farthest);
}

pool_item SoundPool::fresh_item() {
  while (!spare_.empty()) {
    pool_item item = std::move(spare_.back());
    spare_.pop_back();
    // An item, sound or state someone still holds (a caller keeping the
    // item, a fade still running) stays theirs; the pool lets go of it.
    if (item.use_count() != 1 || item->handle.use_count() != 1 || item->handle->state_.use_count() != 1)
      continue;
    sound& s = *item->handle;
    // Loaded again by its last holder after the pool closed it.
    if (s.state_->source) s.close();
    s.player.stationary = false;
    s.player.alhrtf = true;
    auto& i = *item;
    ++i.uses;
    i.paused = i.placed_3d = i.looping = i.persistent = i.distant = i.destroyed = false;
    i.start_pitch = 100;
    i.x = i.y = i.z = 0;
    i.left = i.right = i.back = i.forward = i.lower = i.upper = 0;
    i.pan = 0;
    i.ends_at = {};
    i.budgeted = i.virtual_voice = i.loop_chosen = false;
    i.volume = 0;
    i.loop_power = 1;
    i.loop_began = {};
    i.loop_seconds = 0;
    i.loop_slot = 0;
    return item;
  }
  return std::make_shared<sound_pool_item>();
}

bool SoundPool::close_keeping_source(sound_pool_item& item, bool if_ended) {
  sound& s = *item.handle;
  auto& st = s.state();
  kept_source kept;
  {
    std::lock_guard lock(st.m);
    if (if_ended && st.is_playing()) return false;
    kept = st.keep(if_ended);
    s.player.source = 0;
  }
  keep_source(std::move(kept));
  return true;
}

void SoundPool::keep_source(kept_source&& kept) {
  // Enough for the sounds of a busy moment; beyond that they are deleted.
  constexpr std::size_t max_kept = 64;
  if (!kept.source) return;
  if (kept_.size() < max_kept && kept.device_generation == audio_device_generation()) {
    kept_.push_back(std::move(kept));
    count_idle_sources(1);
  } else
    delete_kept_source(kept);
}

void SoundPool::reuse_kept_source(sound_state& st, const decoded_sound* data) {
  // The newest one holding this sound, else the newest.
  auto it = std::find_if(kept_.rbegin(), kept_.rend(), [&](const kept_source& k) { return k.data.get() == data; });
  auto& chosen = it != kept_.rend() ? *it : kept_.back();
  if (chosen.device_generation != audio_device_generation()) {
    // Sources of a device closed since are void: forgotten, never touched.
    std::erase_if(kept_, [](const kept_source& k) { return k.device_generation != audio_device_generation(); });
    if (!kept_.empty()) reuse_kept_source(st, data);
    return;
  }
  st.adopt(std::move(chosen));
  count_idle_sources(-1);
  if (&chosen != &kept_.back()) chosen = std::move(kept_.back());
  kept_.pop_back();
}

void SoundPool::delete_kept_sources() {
  for (auto& kept : kept_) {
    if (kept.device_generation == audio_device_generation()) count_idle_sources(-1);
    delete_kept_source(kept);
  }
  kept_.clear();
}

void SoundPool::retire(pool_item item) {
  // Enough for the sounds of a busy moment; beyond that they are freed.
  constexpr std::size_t max_spare = 256;
  if (spare_.size() < max_spare) spare_.push_back(std::move(item));
}

pool_item SoundPool::play_stationary(const std::string& name, bool looping, bool persistent) {
  auto item = fresh_item();
  item->persistent = persistent;
  return start(name, item, looping, 0, 0, 100, false);
}

pool_item SoundPool::play_3d(const std::string& name, double lx, double ly, double lz, double sx,
                             double sy, double sz, double theta, bool looping, bool persistent,
                             bool distant) {
  return start_3d(name, lx, ly, lz, sx, sy, sz, theta, {0, 0, 0, 0, 0, 0}, looping, 0, 0, 0, 100,
                  persistent, distant);
}

pool_item SoundPool::play_extended_3d(const std::string& name, double lx, double ly, double lz,
                                      double sx, double sy, double sz, double theta,
                                      double left_range, double right_range, double backward_range,
                                      double forward_range, double lower_range, double upper_range,
                                      bool looping, double offset, double start_pan,
                                      double start_volume, double start_pitch, bool persistent) {
  return start_3d(name, lx, ly, lz, sx, sy, sz, theta,
                  {left_range, right_range, backward_range, forward_range, lower_range, upper_range},
                  looping, offset, start_pan, start_volume, start_pitch, persistent, false);
}

pool_item SoundPool::play_stationary_extended(const std::string& name, bool looping, double offset,
                                              double start_pan, double start_volume,
                                              double start_pitch, bool persistent,
                                              bool start_paused) {
  auto item = fresh_item();
  item->persistent = persistent;
  item->pan = start_pan;
  return start(name, item, looping, offset, start_volume, start_pitch, start_paused);
}

bool SoundPool::update_sound_range_3d(const pool_item& item, double left_range, double right_range,
                                      double backward_range, double forward_range,
                                      double lower_range, double upper_range, double theta) {
  if (!item || item->destroyed || !item->placed_3d ||
      std::find(items.begin(), items.end(), item) == items.end())
    return false;
  set_ranges(*item, {left_range, right_range, backward_range, forward_range, lower_range, upper_range});
  theta_ = theta;
  place(*item);
  return true;
}

void SoundPool::update_listener_3d(double x, double y, double z, double theta) {
  lx_ = x;
  ly_ = y;
  lz_ = z;
  theta_ = theta;
  drop_finished();
  // Every source moves in the same mixing step.
  al.alDeferUpdatesSOFT();
  for (const auto& item : items)
    if (item->placed_3d) place(*item);
  process_deferred_updates();
}

bool SoundPool::sound_is_playing(const pool_item& item) {
  return item && !item->destroyed && item->handle->player.playing();
}

bool SoundPool::pause_sound(const pool_item& item) {
  if (!item || item->destroyed) return false;
  // A loop kept without a source pauses by waiting to be chosen.
  if (!item->virtual_voice && !item->handle->pause()) return false;
  item->paused = true;
  if (item->budgeted) loops_moved_ = true;
  return true;
}

bool SoundPool::resume_sound(const pool_item& item) {
  if (!item || item->destroyed || !item->paused) return false;
  if (item->budgeted) loops_moved_ = true;
  if (item->virtual_voice) {
    item->paused = false;
    return true;
  }
  sound& s = *item->handle;
  if (!(item->looping ? s.play_looped() : s.play())) return false;
  item->paused = false;
  double seconds = 0;
  {
    auto& st = s.state();
    std::lock_guard lock(st.m);
    seconds = st.play_seconds();
  }
  schedule_end_check(item, end_check_clock(), seconds);
  return true;
}

bool SoundPool::destroy_sound(const pool_item& item) {
  if (!item || item->destroyed) return false;
  item->destroyed = true;
  item->paused = false;
  if (item->budgeted) {
    const bool was_virtual = item->virtual_voice;
    forget_budgeted_loop(*item);
    // A loop kept without a source has nothing to stop, nor did it "play".
    if (was_virtual) return true;
  }
  close_keeping_source(*item, false);
  log_sound("stop", item->filename);
  if (std::erase(items, item)) retire(item);
  return true;
}

void SoundPool::destroy_all() {
  clear_loops();
  for (const auto& item : items) {
    item->destroyed = true;
    item->paused = false;
    item->handle->close();
    log_sound("stop", item->filename);
    retire(item);
  }
  items.clear();
  end_checks_.clear();
  delete_kept_sources();
}
