#pragma once

// A pool of fire-and-forget sounds: every play call starts a sound and
// returns its item. A pool has its own listener (position and theta from
// calculate_theta) against which its 3-D sounds are placed; one-shot
// sounds leave `items` once they have finished, unless started persistent.
//
// A pool belongs to the thread that plays on it (the frame). Its sounds
// are ordinary `sound` objects and may be touched from other threads.
//
// When the layer may make no more sources (audio.h, reserve_sources), a
// new sound takes the source of one of the pool's one-shot sounds: the
// oldest that has finished, else the one placed farthest from the
// listener, which is destroyed. Looping, persistent and paused sounds, and
// one-shots not placed in 3-D that still play, are never taken; with none
// to take, the new sound fails as any sound without a source.
//
// A pool may also bound the one-shot sounds placed in 3-D that play at
// once (max_one_shots_3d): a burst of shots and steps then costs the mixer
// and the start of each sound no more than that many, however many the
// server sends. Beyond the bound a new one takes the place of the oldest
// that should have ended by now, else of the one placed farthest from the
// listener; the choice asks OpenAL nothing. The same sounds as above are
// never taken, nor do they count.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/sound/theta.h"

struct sound_pool_item {
  // The playing sound; never null, also after the item is destroyed or
  // when its name could not be loaded (then it is simply empty).
  std::shared_ptr<sound> handle = std::make_shared<sound>();
  bool paused = false;
  float start_pitch = 100;
  std::string filename;

  // Placement, kept by the pool.
  bool placed_3d = false;
  bool looping = false;
  bool persistent = false;
  bool distant = false;
  bool destroyed = false;
  double x = 0, y = 0, z = 0;
  // Extent of the sound around (x, y, z): it is heard from the point of the
  // box [x - left, x + right] x [y - back, y + forward] x [z - lower,
  // z + upper] nearest the listener.
  double left = 0, right = 0, back = 0, forward = 0, lower = 0, upper = 0;
  double pan = 0;  // -100..100: turns the heard direction by up to 90 degrees

  // Bumped each time the pool reuses this item for a new sound, so that a
  // check meant for the sound it held before passes it by.
  unsigned uses = 0;
  // When a one-shot should have ended (by the pool's coarse clock).
  std::chrono::steady_clock::time_point ends_at{};
};

using pool_item = std::shared_ptr<sound_pool_item>;

struct kept_source;
struct decoded_sound;

class SoundPool {
 public:
  SoundPool();
  ~SoundPool();
  SoundPool(const SoundPool&) = delete;
  SoundPool& operator=(const SoundPool&) = delete;

  // Every play call returns an item, never null. A name the pack does not
  // hold gives an item that is not playing and not in `items` (one line on
  // stderr); the game goes on.

  // Not placed in 3-D. `persistent` keeps a finished one-shot in `items`.
  pool_item play_stationary(const std::string& name, bool looping, bool persistent = false);

  // Placed at (sx, sy, sz) for a listener at (lx, ly, lz) turned by theta;
  // this also becomes the pool's listener. `distant` makes the sound carry
  // much further (explosions, falls, sounds across the map).
  pool_item play_3d(const std::string& name, double lx, double ly, double lz, double sx, double sy,
                    double sz, double theta, bool looping, bool persistent = false,
                    bool distant = false);

  // The long form: the six extents of update_sound_range_3d, a start offset
  // in milliseconds, a pan (-100..100), a start volume (-100..0) and a
  // pitch in percent.
  pool_item play_extended_3d(const std::string& name, double lx, double ly, double lz, double sx,
                             double sy, double sz, double theta, double left_range = 0,
                             double right_range = 0, double backward_range = 0,
                             double forward_range = 0, double lower_range = 0,
                             double upper_range = 0, bool looping = false, double offset = 0,
                             double start_pan = 0, double start_volume = 0,
                             double start_pitch = 100, bool persistent = false);

  // The long stationary form; `start_paused` loads and places the sound but
  // leaves it paused (resume_sound starts it).
  pool_item play_stationary_extended(const std::string& name, bool looping, double offset = 0,
                                     double start_pan = 0, double start_volume = 0,
                                     double start_pitch = 100, bool persistent = false,
                                     bool start_paused = false);

  // Spreads a 3-D sound over a box around its position (extents below and
  // above it on x, y and z) and places it again for the pool's listener
  // turned by theta. False for an item that is not a live 3-D sound here.
  bool update_sound_range_3d(const pool_item& item, double left_range, double right_range,
                             double backward_range, double forward_range, double lower_range,
                             double upper_range, double theta);

  // Moves the pool's listener and places every 3-D sound of the pool again.
  void update_listener_3d(double x, double y, double z, double theta);

  // True while the item's sound is playing (not paused, finished or
  // destroyed). Null items are allowed everywhere below.
  bool sound_is_playing(const pool_item& item);
  bool pause_sound(const pool_item& item);
  bool resume_sound(const pool_item& item);
  // Stops the sound, frees its source and drops the item from `items`. The
  // item itself stays valid for whoever holds it.
  bool destroy_sound(const pool_item& item);
  void destroy_all();

  std::vector<pool_item> items;
  // Percent points taken off the pitch of a sound straight behind the
  // listener (less toward the sides; negative raises it).
  float behind_pitch_decrease = 0;
  // Sounds further than this from the listener are not heard; 0: no limit.
  float max_distance = 0;
  // One-shot sounds placed in 3-D that play at once (see the top); 0: no
  // bound.
  std::size_t max_one_shots_3d = 0;

 private:
  pool_item start(const std::string& name, const pool_item& item, bool looping, double offset,
                  double start_volume, double start_pitch, bool start_paused);
  pool_item start_3d(const std::string& name, double lx, double ly, double lz, double sx,
                     double sy, double sz, double theta, const double (&ranges)[6], bool looping,
                     double offset, double start_pan, double start_volume, double start_pitch,
                     bool persistent, bool distant);
  static void set_ranges(sound_pool_item& item, const double (&ranges)[6]);
  // From the listener to the point of the item's box nearest it.
  struct listener_offset {
    double dx, dy, dz;
  };
  listener_offset offset_of(const sound_pool_item& item) const;
  // The square of that offset's length: enough to tell farther from nearer.
  double distance_squared(const sound_pool_item& item) const;
  // Frees a source for a new sound (see the top); false when none may go.
  bool make_room();
  // Keeps a new one-shot placed in 3-D within max_one_shots_3d.
  void keep_one_shots_bounded(std::chrono::steady_clock::time_point now);
  // A one-shot placed in 3-D, still in the pool: one a bound may take.
  static bool takeable_one_shot(const sound_pool_item& item);
  void place(sound_pool_item& item);
  // The same with the sound's lock already held.
  void place(sound_pool_item& item, sound_state& st);
  // Sets cos_ and sin_ for `angle`; most sounds are placed at the angle of
  // the one before.
  void turn_to(double angle);
  void drop_finished();
  // One-shot sounds are looked at when they should have ended (`seconds`
  // after `now`), not all of them on every play: a start asks OpenAL about
  // nothing else.
  void schedule_end_check(const pool_item& item, std::chrono::steady_clock::time_point now,
                          double seconds);
  void check_ended(std::chrono::steady_clock::time_point now);
  // An item for a new sound: one the pool let go of earlier and no one
  // else holds any more (its sound and state kept, so a start allocates
  // nothing), or a new one.
  pool_item fresh_item();
  // Takes back an item that has left `items` (its sound closed).
  void retire(pool_item item);
  // Closes the item's sound, keeping its source, stopped, for a later start
  // (up to a bound; beyond it the source is deleted). With `if_ended` only
  // a sound that has ended, seen in the same hold of its lock: false,
  // changing nothing, while it plays.
  bool close_keeping_source(sound_pool_item& item, bool if_ended);
  void keep_source(kept_source&& kept);
  // With the state's lock held: puts a kept source on a state that has
  // none, one holding `data` if there is one.
  void reuse_kept_source(sound_state& st, const decoded_sound* data);
  void delete_kept_sources();

  struct end_check {
    std::chrono::steady_clock::time_point due;
    std::weak_ptr<sound_pool_item> item;
    unsigned uses;  // the item's uses when the check was made
    bool operator>(const end_check& other) const { return due > other.due; }
  };
  std::vector<end_check> end_checks_;  // a heap, soonest first
  std::vector<pool_item> spare_;       // items let go of, newest last
  // Stopped sources of sounds that ended or were destroyed, newest last:
  // a start on one skips making a source and, for the same sound,
  // binding its buffer and setting what it already holds.
  std::vector<kept_source> kept_;

  double lx_ = 0, ly_ = 0, lz_ = 0, theta_ = 0;
  double angle_ = 0, cos_ = 1, sin_ = 0;
};
