#include "game/voice/playback_thread.h"

#include <algorithm>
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
// its decoder goes back until the player talks again.
bool played_out(const voice_stream& s) {
  std::lock_guard lock(s.lock);
  if (!s.queue.empty() || source_plays(s)) return false;
  s.decoder.reset();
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

class voice_playback {
 public:
  ~voice_playback() {
    {
      std::lock_guard lock(lock_);
      ending_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void queued(const std::shared_ptr<player>& p) {
    {
      std::lock_guard lock(lock_);
      if (!thread_.joinable() && !start()) return;
      if (p->voice_pending) return;
      p->voice_pending = true;
      talking_.push_back(p);
    }
    wake_.notify_one();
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
    while (!ending_) {
      wake_.wait(lock, [this] { return ending_ || !talking_.empty(); });
      if (ending_) break;
      const std::vector<std::weak_ptr<player>> round = talking_;
      lock.unlock();
      for (const auto& who : round)
        if (const auto p = who.lock(); p && !p->voice_stop) look_at_player(*p);
      lock.lock();
      // Under the lock, so a frame queued after its stream was found empty
      // lists the player again.
      std::erase_if(talking_, [](const std::weak_ptr<player>& who) { return drop(who); });
      if (!talking_.empty()) wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return ending_; });
    }
  }

  // Whether a listed player is no longer heard: gone, stopped, or both
  // streams played out.
  static bool drop(const std::weak_ptr<player>& who) {
    const auto p = who.lock();
    if (!p) return true;
    const bool done = p->voice_stop || (played_out(chat_stream(*p)) & played_out(community_stream(*p)));
    if (done) p->voice_pending = false;
    return done;
  }

  std::mutex lock_;
  std::condition_variable wake_;
  bool ending_ = false;
  std::vector<std::weak_ptr<player>> talking_;  // each player at most once
  std::thread thread_;
};

voice_playback& playback() {
  static voice_playback one;
  return one;
}

}  // namespace

void voice_queued(const std::shared_ptr<player>& p) {
  if (p) playback().queued(p);
}
