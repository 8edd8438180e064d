#include "game/voice/playback_thread.h"

#include <exception>
#include <iostream>
#include <iterator>
#include <vector>

#include "engine/sound/oal.h"
#include "engine/world/player.h"
#include "game/voice/batch_playback.h"
#include "game/voice/voice_stream.h"

namespace {

// Watches one stream's queue every 10 ms. The first batch of an utterance
// goes as soon as 20 frames are queued, whatever the source is doing; each
// later one when the source has finished the previous batch and 20 or more
// frames wait. A batch takes every frame queued at that moment off the
// queue, so frames that arrive while it is decoded and played stay for the
// next one.
void play_stream(player& p, const voice_stream& s) {
  while (!p.wait_voice_stop(10)) {
    std::vector<std::string> batch;
    {
      std::lock_guard lock(s.lock);
      ALint state = 0;  // a source that cannot be asked counts as stopped
      if (s.src) al.alGetSourcei(*s.src, AL_SOURCE_STATE, &state);
      const bool playing = state == AL_PLAYING;
      if (s.queue.size() < batch_frames) continue;
      if (s.played && playing) continue;
      s.played = true;
      batch.assign(std::make_move_iterator(s.queue.begin()), std::make_move_iterator(s.queue.end()));
      s.queue.clear();
    }
    play_batch(p, s, std::move(batch));
  }
}

// A failure ends this stream's thread only; the game and the player's
// other stream go on.
void run_thread(const std::shared_ptr<player>& p, voice_stream (*stream_of)(player&), const char* what) {
  try {
    play_stream(*p, stream_of(*p));
  } catch (const std::exception& e) {
    std::cerr << what << " of " << p->name << " ended: " << e.what() << "\n";
  } catch (...) {
    std::cerr << what << " of " << p->name << " ended\n";
  }
}

}  // namespace

void handle_voicechat_data(std::shared_ptr<player> p) { run_thread(p, chat_stream, "voice playback"); }
void handle_voicechat_data2(std::shared_ptr<player> p) {
  run_thread(p, community_stream, "community voice playback");
}
