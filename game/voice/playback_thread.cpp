#include "game/voice/playback_thread.h"

#include <algorithm>
#include <cstddef>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <iostream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/sound/oal.h"
#include "engine/world/player.h"
#include "game/voice/batch_playback.h"
#include "game/voice/voice_stream.h"

namespace {

bool source_plays(const voice_stream& s) {
  ALint state = 0;  // a source that cannot be asked counts as stopped
  if (s.src) al.alGetSourcei(*s.src, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

// One look at one stream's queue. The first batch of an utterance goes as
// soon as 20 frames are queued, whatever the source is doing; each later
// one when the source has finished the previous batch and 20 or more
// frames wait. A batch takes every frame queued at that moment off the
// queue, so frames that arrive while it is decoded and played stay for the
// next one.
void look_at_stream(player& p, const voice_stream& s) {
  std::vector<std::string> batch;
  {
    std::lock_guard lock(s.lock);
    if (s.queue.size() < batch_frames) return;
    if (s.played && source_plays(s)) return;
    s.played = true;
    batch.assign(std::make_move_iterator(s.queue.begin()), std::make_move_iterator(s.queue.end()));
    s.queue.clear();
  }
  play_batch(p, s, std::move(batch));
}

// A stream with nothing queued whose source has stopped has played out:
// its decoder goes back until the player talks again, and the upkeep may
// take its source (voice_sources.h).
bool played_out(const voice_stream& s) {
  std::lock_guard lock(s.lock);
  if (!s.queue.empty() || source_plays(s)) return false;
  s.decoder.reset();
  s.spent = true;
  return true;
}

// A failure while one player's voice is played costs that batch only; the
// other players and the next batch go on.
void look_at_player(player& p) {
  for (voice_stream (*stream_of)(player&) : {chat_stream, community_stream}) {
    try {
      look_at_stream(p, stream_of(p));
    } catch (const std::exception& e) {
      std::cerr << "voice playback of " << p.name << " failed: " << e.what() << "\n";
    } catch (...) {
      std::cerr << "voice playback of " << p.name << " failed\n";
    }
  }
}

// The players who talk, by plain pointer: a player leaves the list in its
// stop_voice(), which its removal, a reset and its destructor all call,
// and that waits while the thread is busy with it, so every pointer listed
// names a live record and the thread never holds (nor ends) a record.
class voice_playback {
 public:
  void queued(player& p) {
    {
      std::lock_guard lock(lock_);
      if (!thread_.joinable() && !start()) return;
      if (p.voice_pending || p.voice_stop) return;
      p.voice_pending = true;
      talking_.push_back(&p);
    }
    wake_.notify_all();
  }

  bool running() {
    std::lock_guard lock(lock_);
    return thread_.joinable();
  }

  void forget(player& p) {
    std::unique_lock lock(lock_);
    done_.wait(lock, [&] { return busy_ != &p; });
    if (!p.voice_pending) return;
    p.voice_pending = false;
    std::erase(talking_, &p);
  }

 private:
  bool start() {
    try {
      thread_ = std::thread([this] { run(); });
      return true;
    } catch (const std::system_error& error) {
      std::cerr << "voice: the playback thread could not start: " << error.what() << "\n";
      return false;
    }
  }

  void run() {
    std::unique_lock lock(lock_);
    for (;;) {
      wake_.wait(lock, [this] { return !talking_.empty(); });
      const auto next_look = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
      for (std::size_t i = 0; i < talking_.size(); ++i) {
        busy_ = talking_[i];
        lock.unlock();
        look_at_player(*busy_);
        lock.lock();
        busy_ = nullptr;
        done_.notify_all();
      }
      // Under the lock, so a frame queued after its stream was found empty
      // lists the player again.
      std::erase_if(talking_, [](player* p) {
        const bool done = played_out(chat_stream(*p)) & played_out(community_stream(*p));
        if (done) p->voice_pending = false;
        return done;
      });
      // Frames arriving meanwhile wait for the next look, as they would on a
      // thread of their own.
      if (!talking_.empty()) wake_.wait_until(lock, next_look, [] { return false; });
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<player*> talking_;  // each player at most once
  player* busy_ = nullptr;        // the one the thread plays now
  std::thread thread_;
};

// Made once and never destroyed: players may still stop at the end of the
// program, and the thread sleeps on until the process ends.
voice_playback& playback() {
  static voice_playback* one = [] {
    auto* made = new voice_playback;
    set_voice_stop_hook([](player& p) { playback().forget(p); });
    return made;
  }();
  return *one;
}

}  // namespace

void voice_queued(const std::shared_ptr<player>& p) {
  if (p) playback().queued(*p);
}

bool voice_playback_running() { return playback().running(); }
