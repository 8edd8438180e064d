#pragma once

// The once-a-second upkeep of the other players' voice streams: each
// stream gets its OpenAL buffer and source when it has none, a stream that
// has played nothing for more than 5000 ms drops its waiting frames, and
// the acoustic zone effects follow the listener (zone_effects.h).

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "engine/timer/timer.h"

class player;

// The fields of one of a player's two voice streams, by reference. Take
// `lock` before touching any of them but alplayed.
struct voice_stream {
  std::mutex& lock;
  std::deque<std::string>& audio_buffer;
  timer& clearbuffertimer;
  std::atomic<bool>& alplayed;
  std::optional<unsigned>& albuf;
  std::optional<unsigned>& alsrc;
  std::optional<unsigned>& slot;
  std::optional<unsigned>& effect;
  bool& reverb;
  bool& echo;
  bool& eaxreverb;
  // The voice chat stream carries the zone's own values; the community
  // stream's effects keep their defaults.
  bool zone_values;
};

voice_stream voice_chat_stream(player& p);
voice_stream community_stream(player& p);

// The voice step of the frame. True when it attached a zone effect: the
// frame's housekeeping ends there for this call (at most once a second).
bool voice_sources_and_zones();
