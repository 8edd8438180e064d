#pragma once

// One playable sound: a name from the sound pack on its own OpenAL source.
//
// Volume is in decibels from -100 to 0: 0 is full gain, every 20 below
// divides the amplitude by ten (-20 is a tenth, -40 a hundredth) and -100 is
// exact silence (gain 0). Decibels make equal volume steps sound like equal
// steps, which is what fades and the volume keys want. Values outside the
// range are clamped. Pitch is in percent of the recorded speed (100
// unchanged, 50 an octave down), clamped to 1..1000.
//
// A sound is shared safely between threads: every operation takes the
// sound's own lock, and a fade running on another thread (fade2) ends
// quietly when the sound is closed, reloaded or played again meanwhile.

#include <atomic>
#include <memory>
#include <string>

#include "engine/sound/oal.h"

struct sound_state;
struct decoded_sound;
class SoundPool;

// Gain for a volume in the -100..0 scale above.
float volume_to_gain(float volume);

class sound {
  std::shared_ptr<sound_state> state_;  // first: the members below point into it

 public:
  sound();
  ~sound();
  sound(const sound&) = delete;
  sound& operator=(const sound&) = delete;

  // Loads `name` from the sound pack (decoded once, then cached by name).
  // A name that is empty, holds "/" or "..", or is not in the pack is
  // refused: false, one line on stderr, and the sound stays empty.
  bool load(const std::string& name);
  bool loaded() const;

  bool play();         // once, from where it stands
  bool play_looped();  // over and over
  bool pause();
  bool stop();         // stops and rewinds; stays loaded
  void close();        // stops and frees the source; the sound is empty

  // Fades out to silence over about a second, then stops. With `wait` the
  // call returns when the fade is done, otherwise it fades in the
  // background and returns at once.
  void fade(bool wait = false);
  // The same fade, always waiting: meant as the body of a worker thread.
  void fade2();

  // `volume` (-100..0) and `pitch` (percent): read, assign, step.
  class level_property {
   public:
    operator float() const;
    level_property& operator=(float value);
    level_property& operator+=(float step) { return *this = float(*this) + step; }
    level_property& operator-=(float step) { return *this = float(*this) - step; }

   private:
    friend class sound;
    level_property(sound_state* s, bool is_pitch) : s_(s), is_pitch_(is_pitch) {}
    sound_state* s_;
    bool is_pitch_;
  };
  level_property volume;
  level_property pitch;

  // True while paused with pause() (not when stopped or finished).
  class paused_property {
   public:
    operator bool() const;

   private:
    friend class sound;
    explicit paused_property(sound_state* s) : s_(s) {}
    sound_state* s_;
  } paused;

  // How the sound reaches the listener. Set the switches between load and
  // play; they take effect when the sound starts.
  class sound_player {
   public:
    // The OpenAL source (0 while empty), for attaching effect slots and
    // filters. Read it; never delete it.
    ALuint source = 0;
    // true: heard as it was recorded, not placed around the listener; its
    // channels go straight to the output (AL_DIRECT_CHANNELS_SOFT).
    std::atomic<bool> stationary{false};
    // false on a stationary sound: also bypass the listener's renderer
    // (HRTF) entirely. A sound placed in 3-D always goes through it.
    std::atomic<bool> alhrtf{true};
    bool playing() const;

   private:
    friend class sound;
    explicit sound_player(sound_state* s) : s_(s) {}
    sound_state* s_;
  } player;

 private:
  friend class SoundPool;
  sound_state& state() { return *state_; }
  // The second half of load(), with the state's lock held: `data` is what
  // the cache gave for `name` (null with `error` when it gave nothing).
  bool take_locked(const std::string& name, std::shared_ptr<const decoded_sound> data, const std::string& error);
};

using Sound = sound;

// The sound layer's listener. Start-up replaces it with a fresh one:
//   listener.reset(); listener = std::make_unique<Listener>();
extern std::unique_ptr<Listener> listener;
