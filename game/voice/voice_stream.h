#pragma once

// One of another player's two voice streams, as the fields of the player's
// record that belong to it: voice chat (channel 5) or community voice
// (channel 6). Code that works the same on both streams takes one of these
// instead of naming the fields. The queue, the timer and the OpenAL objects
// are touched only while `lock` is held.

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/world/player.h"

struct voice_stream {
  std::mutex& lock;
  std::deque<std::string>& queue;  // Opus packets, oldest first
  timer& clear_timer;
  std::atomic<bool>& played;  // a batch of the current utterance has started
  bool& spent;  // played out since the last frame queued
  std::shared_ptr<OpusDecoder>& decoder;
  std::optional<unsigned>& buf;
  std::optional<unsigned>& src;
};

inline voice_stream chat_stream(player& p) {
  return {p.voice_lock, p.audio_buffer, p.clearbuffertimer, p.alplayed, p.spent, p.opus_decoder, p.albuf, p.alsrc};
}

inline voice_stream community_stream(player& p) {
  return {p.voice_lock2, p.audio_buffer2, p.clearbuffertimer2, p.alplayed2, p.spent2, p.opus_decoder2, p.albuf2, p.alsrc2};
}
