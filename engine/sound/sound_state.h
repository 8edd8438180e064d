#pragma once

// Inside of a `sound` (internal to the sound layer). Every field is guarded
// by `m`; a fade on another thread holds a shared_ptr so the state outlives
// the sound object if it must.

#include <memory>
#include <mutex>
#include <string>

#include "engine/sound/oal.h"
#include "engine/sound/sound_cache.h"

struct kept_source;

struct sound_state {
  std::mutex m;
  ALuint source = 0;
  std::shared_ptr<const decoded_sound> data;
  float volume = 0;    // -100..0
  float pitch = 100;   // percent
  bool paused = false;
  // Bumped by every load, play, stop and close: a fade that sees it change
  // has been overtaken and ends.
  unsigned generation = 0;

  // Where a sound pool puts it, relative to the listener in OpenAL's frame
  // (x right, y up, -z ahead), with its distance roll-off; plus the pool's
  // gain factor and pitch shift (percent points) for that place.
  float x = 0, y = 0, z = 0;
  float rolloff = 0;
  float place_gain = 1;
  float pitch_shift = 0;
  float start_offset = 0;  // seconds, applied when the sound starts

  // What the OpenAL source holds now (OpenAL's defaults when it is made),
  // so that starting and placing a sound make only the calls that change
  // something: a cached start is a handful of calls, not twenty.
  //
  // Sources stay in OpenAL's own frame (not listener-relative): the OpenAL
  // listener never moves from the origin nor turns from facing -z, and
  // every position given is already relative to the game's listener, so
  // both frames are one and the switch would cost a call on every start.
  struct source_values {
    bool looping = false;
    bool direct = false;
    ALint spatialize = AL_AUTO_SOFT;
    float gain = 1, pitch = 1, rolloff = 1, reference_distance = 1;
    float x = 0, y = 0, z = 0;
    bool rewound = true;  // not playing nor paused: play starts at 0
  } applied;
  // audio_device_generation() when `source` was made.
  unsigned device_generation = 0;

  // With `m` held.
  // Takes `data` (its buffer) onto the source, making the source if there
  // is none yet; false (the state emptied) when OpenAL has no source left.
  // A stopped source that holds this buffer already is left as it is.
  bool take(std::shared_ptr<const decoded_sound> data, const std::string& name);
  // Starts (or resumes) the source with the player's switches.
  bool start(bool looping, bool stationary, bool alhrtf);
  // Sets the volume (-100..0) or pitch (percent), clamped, on the source.
  void set_volume(float value);
  void set_pitch(float value);
  // Seconds one play lasts at the current pitch; 0 when unknown.
  double play_seconds() const;
  void apply_gain();
  void apply_pitch();
  void apply_place();
  // Sets one property on the source unless it holds that value already.
  void set_looping(bool on);
  void set_direct(bool on);
  void set_spatialize(ALint mode);
  void set_reference_distance(float d);
  void release();
  // Empties the state as release() does, but hands its source over,
  // stopped, instead of deleting it (source 0 when there was none).
  // `ended`: the caller saw it not playing under this hold of `m`, so no
  // stop is needed unless it is paused.
  kept_source keep(bool ended);
  // Takes a kept source on a state that has none; its values carry over.
  void adopt(kept_source&& kept);
  bool is_playing() const;
};

// A stopped source handed over by keep(), with the buffer it holds (kept
// alive while bound) and the values it was left with: a sound started on it
// again needs no new source, and for the same sound no buffer bound.
struct kept_source {
  ALuint source = 0;
  std::shared_ptr<const decoded_sound> data;
  sound_state::source_values applied;
  unsigned device_generation = 0;
};

// Deletes a kept source (nothing when it is 0 or from a closed device).
void delete_kept_source(kept_source& kept);
