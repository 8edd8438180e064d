// Other players' voice batches starting on their playback threads while the
// frame moves the listener of a pool full of playing 3-D sounds, as in a
// match whenever someone talks while the player walks among sounds.
// OpenAL Soft 1.19 crashes inside alSourcePlay when it runs at the same
// moment as alProcessUpdatesSOFT (the pool's deferred listener update) on
// another thread, so the client must never have the two in flight at once.
// Each is watched through a shim that holds it a moment, so that two calls
// which may meet do meet, every run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/sound/oal.h"
#include "engine/sound/sound_pool.h"
#include "engine/sound/theta.h"
#include "engine/world/player.h"
#include "game/voice/batch_playback.h"
#include "game/voice/voice_stream.h"
#include "tests/sound/sound_helpers.h"
#include "tests/voice/voice_fixture.h"

using namespace std::chrono_literals;

namespace {

// Counts the calls of both entry points and each time one starts while the
// other runs; in place while it lives.
struct meeting_watch {
  static inline LPALSOURCEPLAY real_play = nullptr;
  static inline LPALPROCESSUPDATESSOFT real_process = nullptr;
  static inline std::atomic<int> playing{0}, processing{0};
  static inline std::atomic<int> plays{0}, processes{0}, meetings{0};

  meeting_watch() {
    al.alGetError();  // every entry point fetched, so the real ones are kept
    real_play = al.alSourcePlay;
    real_process = al.alProcessUpdatesSOFT;
    plays = processes = meetings = 0;
    al.alSourcePlay = [](ALuint source) {
      ++playing;
      if (processing > 0) ++meetings;
      std::this_thread::sleep_for(100us);
      real_play(source);
      ++plays;
      --playing;
    };
    al.alProcessUpdatesSOFT = [] {
      ++processing;
      if (playing > 0) ++meetings;
      std::this_thread::sleep_for(100us);
      real_process();
      ++processes;
      --processing;
    };
  }
  ~meeting_watch() {
    al.alSourcePlay = real_play;
    al.alProcessUpdatesSOFT = real_process;
  }
  meeting_watch(const meeting_watch&) = delete;
  meeting_watch& operator=(const meeting_watch&) = delete;
};

ALint source_state(const voice_stream& s) {
  std::lock_guard lock(s.lock);
  ALint state = 0;
  al.alGetSourcei(*s.src, AL_SOURCE_STATE, &state);
  return state;
}

// Samples as play_batch takes them undecoded.
std::string pcm_block(const std::vector<short>& pcm) {
  return {reinterpret_cast<const char*>(pcm.data()), pcm.size() * sizeof(short)};
}

}  // namespace

TEST(voice_beside_sounds, BatchesNeverStartWhileTheFrameMovesTheListener) {
  voicetest::open_loopback();
  testsupport::temp_dir dir;
  soundtest::make_open_pack(dir.path(), {"loop.ogg"}, 0.2);
  meeting_watch watch;
  // Every sound loops, so each listener update moves all of them.
  SoundPool pool;
  std::vector<pool_item> loops;
  for (int i = 0; i < 16; ++i)
    loops.push_back(pool.play_3d("loop.ogg", 0, 0, 0, i % 4, i / 4, 0, calculate_theta(0), true));
  for (const auto& item : loops) ASSERT_TRUE(pool.sound_is_playing(item));

  // One playback thread per talker, each starting batch after batch of
  // samples, for as long as the frame moves the listener.
  std::vector<std::shared_ptr<player>> talkers;
  for (const char* name : {"anna", "bob"}) talkers.push_back(voicetest::add_player(name));
  const std::string block = pcm_block(voicetest::tone(960));
  std::atomic<bool> moving{true};
  std::vector<std::thread> voices;
  for (const auto& p : talkers) {
    voices.emplace_back([&, p] {
      while (moving) play_batch(*p, chat_stream(*p), {block}, false);
    });
  }
  // Bounded by counts, not time: a slow machine meets as often as a fast
  // one. The limit only ends a run that stopped advancing.
  constexpr int enough = 400;
  const auto limit = std::chrono::steady_clock::now() + testsupport::wait_limit;
  int moves = 0;
  double x = 0;
  while ((moves < enough || watch.plays < enough) && std::chrono::steady_clock::now() < limit)
    pool.update_listener_3d(x += 0.01, 0, 0, calculate_theta(moves++ % 360));
  moving = false;
  for (auto& t : voices) t.join();

  EXPECT_EQ(watch.meetings, 0) << "a voice batch started while the listener update was applied";
  EXPECT_GE(watch.plays, enough);
  EXPECT_EQ(watch.processes, moves);
  // Both kinds still sound: each voice plays its last batch, every pool
  // sound plays on.
  for (const auto& p : talkers) EXPECT_EQ(source_state(chat_stream(*p)), AL_PLAYING) << p->name;
  EXPECT_GT(voicetest::render(960), 0.0);
  for (const auto& item : loops) EXPECT_TRUE(pool.sound_is_playing(item));
  for (const auto& p : talkers) voicetest::remove_player(p);
}
