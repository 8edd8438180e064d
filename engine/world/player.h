#pragma once

// One other player present in the match: who, where, and the state through
// which that player's voice is heard. The list `players` of the game state
// holds each record by shared ownership; the voice playback thread holds it
// too while it plays a batch of it.
//
// Voice has two streams that never mix: voice chat (channel 5, the fields
// without a suffix) and community voice (channel 6, the fields ending in
// 2). A stream's frame queue, its timer and its OpenAL source and buffer
// are shared between the frame thread and the voice playback thread:
// touch them only while holding the stream's lock (`voice_lock`,
// `voice_lock2`). `alplayed` is atomic and may be read without it.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/timer/timer.h"

struct OpusDecoder;

// Where the listener stands and how it is turned (theta as calculate_theta
// gives it), for placing the other players' voices.
struct listener_pose {
  double x = 0, y = 0, z = 0;
  double theta = 0;
};
// Sets how voices find the listener (the game binds it to its own position
// and facing). Without it voices are placed for a listener at the origin
// facing north.
void set_voice_listener(std::function<listener_pose()> query);

class player;
// Called by every player::stop_voice(); the voice playback installs it.
void set_voice_stop_hook(void (*hook)(player&));

class player {
 public:
  player(double x_, double y_, double z_, std::string map_, std::string name_, int samplerate_)
      : name(std::move(name_)), x(x_), y(y_), z(z_), map(std::move(map_)),
        samplerate(samplerate_) {}
  ~player();
  player(const player&) = delete;
  player& operator=(const player&) = delete;

  std::string name;
  double x = 0, y = 0, z = 0;
  int facing = 0;
  std::string map;
  int samplerate = 48000;  // the rate at which this player captures and encodes
  std::vector<std::string> friendlist;

  // ---- Voice chat (channel 5) --------------------------------------------
  std::mutex voice_lock;
  std::deque<std::string> audio_buffer;  // Opus packets, oldest first
  timer clearbuffertimer;
  std::atomic<bool> alplayed{false};
  // Set by the playback thread once the stream has played out (nothing
  // queued, source quiet), cleared by each frame queued: only a spent
  // stream gives its source and buffer back.
  bool spent = false;
  std::shared_ptr<OpusDecoder> opus_decoder;  // made with its own deleter
  std::optional<unsigned> albuf;  // OpenAL buffer; no value until made
  std::optional<unsigned> alsrc;  // OpenAL source; no value until made
  // The acoustic zone effect on alsrc: slot and effect are both set or both
  // empty; at most one of the three flags is true, only while they are set.
  std::optional<unsigned> slot;
  std::optional<unsigned> effect;
  bool reverb = false;
  bool echo = false;
  bool eaxreverb = false;

  // ---- Community voice (channel 6) ---------------------------------------
  std::mutex voice_lock2;
  std::deque<std::string> audio_buffer2;
  timer clearbuffertimer2;
  std::atomic<bool> alplayed2{false};
  bool spent2 = false;
  std::shared_ptr<OpusDecoder> opus_decoder2;
  std::optional<unsigned> albuf2;
  std::optional<unsigned> alsrc2;
  std::optional<unsigned> slot2;
  std::optional<unsigned> effect2;
  bool reverb2 = false;
  bool echo2 = false;
  bool eaxreverb2 = false;

  // ---- Playback ------------------------------------------------------------
  // One thread plays the voice of every player (game/voice/playback_thread).
  // voice_stop, set by stop_voice(), tells it to leave this player alone for
  // good: a player who leaves, and every player of a reset match, is
  // stopped before its OpenAL objects are deleted. The thread touches those
  // objects only under the stream's lock and only while their fields hold
  // them, so emptying a field under the lock takes the object from it.
  std::atomic<bool> voice_stop{false};
  // Sets voice_stop, then, once the playback thread is not playing this
  // player, takes it off that thread's list (the hook below); when it
  // returns the thread no longer touches the record.
  void stop_voice();
  // Whether the playback thread lists this player as talking; touched only
  // under that thread's own lock.
  bool voice_pending = false;
  // Whether the voice upkeep lists this player as one whose voice needs it
  // (game/world/voice_sources); touched only on the frame thread.
  bool voice_upkept = false;

  // Places both voice sources where the player stands, for the listener's
  // current position and facing (see set_voice_listener). Sources not made
  // yet are left alone.
  void position_voicechat_sound();

};
