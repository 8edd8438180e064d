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
//
// A pool may also hold the world's looping sounds to a budget of real
// sources (max_real_loops; play_budgeted_loop_*): a map or a server that
// starts thousands of loops would otherwise leave the mixer behind and every
// start waiting on OpenAL. Beyond the budget a loop is kept virtual: its
// place, volume and play position tracked without a source, out of `items`.
// The loops are ranked at most ten times a second (keep_loops_within_budget,
// once a frame): the most audible hold the sources (an ambience the listener
// is inside, then by volume at its distance), the others give theirs up; a
// loop that comes in starts at the point its loop has reached, and no frame
// starts more than
// max_loop_starts_per_frame of them. The sound log tells a loop's "play" when
// it really starts and its "stop" when it gives up its source.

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

  // A loop under the pool's budget (see the pool), and while `virtual_voice`
  // one without a source. Its volume (-100..0) and that volume as a power,
  // when it began (its play position follows from that), the length of one
  // play in seconds, and its place in the pool's list of budgeted loops.
  // `loop_chosen`: among the most audible when the loops were last ranked.
  bool budgeted = false;
  bool virtual_voice = false;
  bool loop_chosen = false;
  double volume = 0;
  double loop_power = 1;
  std::chrono::steady_clock::time_point loop_began{};
  double loop_seconds = 0;
  std::size_t loop_slot = 0;

  // The sound plays or is kept playing without a source: what a caller that
  // started it checks (false when the name could not be loaded).
  bool started() const { return virtual_voice || handle->loaded(); }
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

  // Looping sounds under the budget (see the top); with no budget
  // (max_real_loops 0) the same as the looping play calls above. The loop
  // starts at once while the budget has room and the frame's starts allow,
  // otherwise it is kept virtual. A name the pack lacks gives an item that
  // has not started, as above.
  pool_item play_budgeted_loop_3d(const std::string& name, double lx, double ly, double lz, double sx,
                                  double sy, double sz, double theta, const double (&ranges)[6],
                                  double volume);
  pool_item play_budgeted_loop_stationary(const std::string& name, double volume);
  // Moves a 3-D sound of the pool to (x, y, z) and sets its volume (-100..0),
  // placed for the pool's listener turned by theta. False for an item that
  // is not a live 3-D sound here.
  bool move_sound_3d(const pool_item& item, double x, double y, double z, double volume, double theta);
  // Once a frame: gives the budget's sources to the most audible loops,
  // starting at most max_loop_starts_per_frame of them; the rest come in on
  // the next frames. Ranks the loops again only when they or the listener
  // moved, or one came or went, and then at most ten times a second.
  void keep_loops_within_budget();
  // True while a ranking is due or chosen loops wait to come in: the next
  // frames may still swap loops.
  bool loops_settling() const;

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
  // Budgeted loops that hold real sources at once; 0: no budget.
  std::size_t max_real_loops = 0;
  std::size_t max_loop_starts_per_frame = 16;

 private:
  pool_item start(const std::string& name, const pool_item& item, bool looping, double offset,
                  double start_volume, double start_pitch, bool start_paused);
  pool_item start_3d(const std::string& name, double lx, double ly, double lz, double sx,
                     double sy, double sz, double theta, const double (&ranges)[6], bool looping,
                     double offset, double start_pan, double start_volume, double start_pitch,
                     bool persistent, bool distant);
  static void set_ranges(sound_pool_item& item, const double (&ranges)[6]);
  // A fresh item placed at (sx, sy, sz) over `ranges`, for the listener at
  // (lx, ly, lz) turned by theta, which becomes the pool's.
  pool_item placed_item(double lx, double ly, double lz, double sx, double sy, double sz, double theta,
                        const double (&ranges)[6]);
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

  // The budgeted loops (sound_pool_loops.cpp).
  pool_item add_budgeted_loop(const std::string& name, pool_item item, double volume);
  void forget_budgeted_loop(sound_pool_item& item);
  double audibility(const sound_pool_item& item) const;
  void rank_loops();
  bool bring_in(const pool_item& item);
  void send_out(const pool_item& item);
  void clear_loops();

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

  std::vector<pool_item> loops_;     // every budgeted loop, real or virtual
  std::vector<pool_item> to_start_;  // chosen to come in, the most audible last
  std::vector<pool_item> to_stop_;   // real ones that may give their source up
  struct ranked_loop {
    double score;
    std::size_t slot;
  };
  std::vector<ranked_loop> ranked_;
  std::size_t real_loops_ = 0;
  std::size_t starts_left_ = 16;
  bool loops_moved_ = false;
  bool rank_due_ = false;
  std::chrono::steady_clock::time_point ranked_at_{};
  // The last ranking would come out the same wherever the listener stood:
  // no loop placed in 3-D, or ambiences enough to fill the budget.
  bool ranked_anywhere_ = false;
  double ranked_x_ = 1e300, ranked_y_ = 1e300, ranked_z_ = 1e300;

  double lx_ = 0, ly_ = 0, lz_ = 0, theta_ = 0;
  double angle_ = 0, cos_ = 1, sin_ = 0;
};
