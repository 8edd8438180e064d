// Other players' voice heard through OpenAL Soft's loopback device: the
// playback threads' batching, the decoding and the listener's volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/sound/oal.h"
#include "engine/world/player.h"
#include "game/startup/match_reset.h"
#include "game/voice/batch_playback.h"
#include "game/voice/playback_thread.h"
#include "game/voice/reception.h"
#include "game/voice/voice_stream.h"
#include "game/game_module.h"
#include "game/world/players.h"
#include "game/world/voice_sources.h"
#include "globals/globals.h"
#include "tests/input/manual_clock.h"
#include "tests/support/sound_log.h"
#include "tests/support/wait_limit.h"
#include "tests/voice/voice_fixture.h"

using namespace voicetest;

namespace {

// In place before any test plays a voice (see sound_log).
testsupport::sound_log sounds_heard;

class playback : public ::testing::Test {
 protected:
  playback() {
    open_loopback();
    g.players.clear();
    g.playervolumes.write([](auto& v) { v.clear(); });
    g.voicechat = g.voicechat2 = 1;
    packets_ = encode(tone(48000));  // one second: 50 packets
  }
  ~playback() override {
    for (auto& p : g.players) remove_player(p);
    g.players.clear();
  }

  std::shared_ptr<player> join(const std::string& name) {
    g.players.push_back(add_player(name));
    return g.players.back();
  }
  // Frames as the server relays them, through the router.
  void relay(const std::string& name, std::size_t count, bool community = false) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::string frame = name + " " + packets_[next_++ % packets_.size()];
      if (community) {
        g.vcdata2 = frame;
        play_for_voicechat2();
      } else {
        g.vcdata = frame;
        play_for_voicechat();
      }
    }
  }
  static ALint buffer_bytes(const voice_stream& s) {
    std::lock_guard lock(s.lock);
    ALint size = -1;
    al.alGetBufferi(*s.buf, AL_SIZE, &size);
    return size;
  }
  static bool playing(const voice_stream& s) {
    std::lock_guard lock(s.lock);
    ALint state = 0;
    al.alGetSourcei(*s.src, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }
  // Until the stream's source plays a batch of `bytes` (the queue empties
  // as a batch is taken, before it is decoded and loaded).
  static bool wait_batch(const voice_stream& s, ALint bytes) {
    return wait_until([&] { return buffer_bytes(s) == bytes && playing(s); });
  }
  // Time for the playback thread to do what it must not: what did not
  // happen meanwhile is checked (as long in every build).
  static void settle() { std::this_thread::sleep_for(testsupport::scaled(std::chrono::milliseconds(60))); }

  std::vector<std::string> packets_;
  std::size_t next_ = 0;
};

}  // namespace

TEST_F(playback, TwentyFramesMakeABatchThatIsHeard) {
  auto ann = join("ann");
  relay("ann", 19);
  settle();
  EXPECT_EQ(queued(*ann).size(), 19u);  // 19 never start a batch
  EXPECT_FALSE(ann->alplayed);
  EXPECT_LT(render(4800), 1e-4);

  relay("ann", 1);
  ASSERT_TRUE(wait_until([&] { return queued(*ann).empty() && playing(chat_stream(*ann)); }));
  EXPECT_TRUE(ann->alplayed);
  EXPECT_EQ(buffer_bytes(chat_stream(*ann)), 20 * 1920);  // 400 ms at the player's rate
  EXPECT_GT(render(4800), 0.01);
  EXPECT_FALSE(ann->alplayed2);  // the community stream saw nothing
}

// A player whose rate Opus cannot decode at is heard at 48000 instead.
TEST_F(playback, APlayerAtARateOpusRefusesIsHeardAt48000) {
  g.players.push_back(add_player("ann", 44100));
  auto ann = g.players.back();
  relay("ann", 20);
  ASSERT_TRUE(wait_batch(chat_stream(*ann), 20 * 1920));
  EXPECT_GT(render(4800), 0.01);
}

TEST_F(playback, InAnUtteranceTheNextBatchWaitsForTheSource) {
  auto ann = join("ann");
  relay("ann", 20);
  ASSERT_TRUE(wait_until([&] { return queued(*ann).empty(); }));
  // The source plays until the mix has gone through its 400 ms: frames
  // gather meanwhile, however many.
  relay("ann", 30);
  settle();
  EXPECT_EQ(queued(*ann).size(), 30u);
  render(48000 * 2 / 5 + 960);
  EXPECT_TRUE(wait_batch(chat_stream(*ann), 30 * 1920));  // all of them, not 20
  EXPECT_TRUE(queued(*ann).empty());

  // A new utterance (the housekeeping cleared the flag after a pause) goes
  // as soon as 20 frames are there, even over a source still playing.
  ASSERT_TRUE(playing(chat_stream(*ann)));
  ann->alplayed = false;
  relay("ann", 20);
  EXPECT_TRUE(wait_batch(chat_stream(*ann), 20 * 1920));
}

TEST_F(playback, AFrameThatDoesNotDecodeIsLeftOut) {
  auto ann = join("ann");
  std::vector<std::string> batch(packets_.begin(), packets_.begin() + 20);
  batch[4] = "\x03";  // a packet that announces frames it does not hold
  ann->clearbuffertimer.force(4000);
  play_audio(*ann, batch);
  EXPECT_LT(ann->clearbuffertimer.elapsed(), 1000);
  EXPECT_EQ(buffer_bytes(chat_stream(*ann)), 19 * 1920);
  EXPECT_TRUE(playing(chat_stream(*ann)));

  // Through the thread: the bad frame does not keep the player silent.
  {
    std::lock_guard lock(ann->voice_lock2);
    ann->audio_buffer2.assign(batch.begin(), batch.end());
  }
  voice_queued(ann);  // as the router does with each frame
  EXPECT_TRUE(wait_batch(community_stream(*ann), 19 * 1920));
  EXPECT_TRUE(queued2(*ann).empty());

  // Samples already decoded are joined as they stand.
  play_audio2(*ann, {std::string(100, '\0'), std::string(60, '\1')}, false);
  EXPECT_EQ(buffer_bytes(community_stream(*ann)), 160);
}

TEST_F(playback, TheListenersVolumeForAPlayerScalesBothStreams) {
  auto ann = join("ann");
  const std::vector<std::string> batch(packets_.begin() + 10, packets_.begin() + 30);
  auto level = [&](bool community) {
    if (community)
      play_audio2(*ann, batch);
    else
      play_audio(*ann, batch);
    const double l = render(19200);  // the whole batch
    render(4800);
    return l;
  };
  level(false);
  level(true);  // both decoders past their first frames
  const double unscaled = level(false);
  ASSERT_GT(unscaled, 0.01);
  g.playervolumes.write([](auto& v) { v["ann"] = 100; });
  EXPECT_NEAR(level(false) / unscaled, 3.0, 0.3);
  EXPECT_NEAR(level(true) / unscaled, 3.0, 0.3);
  g.playervolumes.write([](auto& v) { v["ann"] = 0; });
  EXPECT_LT(level(false), 1e-4);
  EXPECT_LT(level(true), 1e-4);
}

// The upkeep drops frames that have waited through 5 s in which nothing
// arrived and nothing played. A player who talks again 4.7 s after his
// last frame is no such stall: his next utterance is heard from its first
// frame, even when the upkeep's pass comes before it has 20. Frames to
// which nothing more comes still go, 5 s after the last of them.
TEST_F(playback, AnUtteranceSoonAfterTheLastIsHeardFromItsFirstFrame) {
  manual_clock clock;  // the timers move only as the test says
  auto ann = join("ann");
  // Her frames as they come, 20 ms apart.
  const auto speak = [&](std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) {
      relay("ann", 1);
      clock.advance(20);
    }
  };
  // The once-a-second pass of the frame's voice upkeep, now.
  const auto upkeep = [] {
    gm.altimer.force(1001);
    voice_sources_and_zones();
  };
  const auto plays = [] {
    const auto lines = sounds_heard.lines();
    return std::count(lines.begin(), lines.end(), "play voice ann");
  };
  sounds_heard.clear();

  speak(20);
  ASSERT_TRUE(wait_until([&] { return plays() == 1; })) << testing::PrintToString(sounds_heard.lines());
  render(48000 * 2 / 5 + 960);  // heard to its end
  ASSERT_TRUE(wait_until([&] {
    std::lock_guard lock(ann->voice_lock);
    return ann->spent;
  }));
  // 4.7 s from her last frame to her next, the upkeep passing each second
  // (it gives her played-out source back).
  for (int second = 0; second < 4; ++second) {
    clock.advance(1000);
    upkeep();
  }
  clock.advance(680);
  speak(19);
  upkeep();
  ASSERT_EQ(queued(*ann).size(), 19u) << "her next utterance lost its first frames";
  speak(1);
  EXPECT_TRUE(wait_batch(chat_stream(*ann), 20 * 1920));
  EXPECT_EQ(plays(), 2);

  render(48000 * 2 / 5 + 960);
  speak(5);  // and no more
  for (int second = 0; second < 4; ++second) {
    clock.advance(1000);
    upkeep();
  }
  clock.advance(900);
  upkeep();
  EXPECT_EQ(queued(*ann).size(), 5u) << "dropped before 5 s had passed";
  clock.advance(200);
  upkeep();
  EXPECT_TRUE(queued(*ann).empty());
  EXPECT_EQ(plays(), 2);
}

TEST_F(playback, LeavingStopsThePlaybackAtOnce) {
  auto ann = join("ann");
  relay("ann", 25);
  const auto start = std::chrono::steady_clock::now();
  remove_player(ann);
  // The playback thread is told, not waited for: a few milliseconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::scaled(std::chrono::milliseconds(500)));
  EXPECT_TRUE(ann->voice_stop);
  // The playback thread lets go of the player.
  EXPECT_TRUE(wait_until([&] { return ann.use_count() <= 2; })) << ann.use_count();
}

// A player added as the server messages add one has both streams played:
// community frames are played from the community stream.
TEST_F(playback, AnAddedPlayersStreamsArePlayedEachOnItsSource) {
  spawn_player(0, 0, 0, "main", "ann", 48000);
  auto ann = g.players.back();
  relay("ann", 20, true);
  ASSERT_TRUE(wait_until([&] { return queued2(*ann).empty() && playing(community_stream(*ann)); }));
  EXPECT_TRUE(ann->alplayed2);
  EXPECT_FALSE(ann->alplayed);
  EXPECT_EQ(buffer_bytes(community_stream(*ann)), 20 * 1920);
  relay("ann", 20);
  ASSERT_TRUE(wait_until([&] { return queued(*ann).empty() && playing(chat_stream(*ann)); }));
  EXPECT_TRUE(ann->alplayed);
}

namespace {

// Threads of this process, as the system lists them.
int live_threads() {
  int n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Live OpenAL sources and buffers, counted by asking each name in use:
// names are small numbers handed out from 1.
std::pair<int, int> live_sources_and_buffers() {
  std::pair<int, int> n{0, 0};
  for (ALuint id = 1; id <= 4096; ++id) {
    n.first += al.alIsSource(id) ? 1 : 0;
    n.second += al.alIsBuffer(id) ? 1 : 0;
  }
  return n;
}

}  // namespace

// Players join as the server messages add them, talk on both streams,
// leave one by one and are reset all at once, while they are played:
// afterwards the process has the threads and the OpenAL objects it had
// before, and nothing crashed or hung.
TEST_F(playback, JoinLeaveAndResetWhileFramesFlow) {
  const int threads_before = live_threads();
  const auto objects_before = live_sources_and_buffers();
  const auto back_to_start = [&] {
    // The one playback thread of all players may have started meanwhile.
    EXPECT_TRUE(wait_until([&] { return live_threads() <= threads_before + 1; }))
        << live_threads() << " threads, " << threads_before << " at the start";
    EXPECT_EQ(live_sources_and_buffers(), objects_before);
  };
  for (int cycle = 0; cycle < 200; ++cycle) {
    for (const char* name : {"ann", "bob", "cid"}) {
      spawn_player(0, 0, 0, "main", name, 48000);
    }
    // Silent players hold no source and no buffer.
    if (cycle == 0) {
      EXPECT_EQ(live_sources_and_buffers(), objects_before);
    }
    for (int burst = 0; burst < 3; ++burst) {
      for (const char* name : {"ann", "bob", "cid"}) {
        relay(name, 8);
        relay(name, 8, true);
      }
      render(480);
    }
    if (cycle == 0) {
      // Two sources and buffers per talking player, and no thread of their own.
      EXPECT_LE(live_threads(), threads_before + 1);
      EXPECT_EQ(live_sources_and_buffers(),
                std::make_pair(objects_before.first + 6, objects_before.second + 6));
    }
    // One leaves...
    ::remove_player("bob");
    relay("bob", 25);  // gone: nobody's queue
    relay("ann", 25);
    render(480);
    // ... then the match is reset.
    reset(false);
    ASSERT_TRUE(g.players.empty());
    if (cycle == 0) back_to_start();
  }
  render(4800);
  back_to_start();
}

// The sound log ends every voice that played with "stop voice", once for
// each stream whose source goes, however it goes: its player leaves, or
// the match is reset with him in it. A test of the whole program tells
// from it when a voice was heard to the end.
TEST_F(playback, EveryVoiceThatPlayedEndsWithItsStopInTheSoundLog) {
  struct talker {
    std::string name;
    bool chat, community;
  };
  const std::vector<talker> talkers = {{"ann", true, false}, {"bob", false, true}, {"cid", true, true}};
  const std::vector<std::pair<std::string, std::function<void()>>> ends = {
      {"they leave", [] { for (const char* name : {"ann", "bob", "cid"}) ::remove_player(name); }},
      {"the match is reset", [] { reset(false); }},
  };
  const auto count = [](const std::string& line) {
    const auto lines = sounds_heard.lines();
    return std::count(lines.begin(), lines.end(), line);
  };
  for (const auto& [how, end] : ends) {
    SCOPED_TRACE(how);
    sounds_heard.clear();
    for (const talker& t : talkers) spawn_player(0, 0, 0, "main", t.name, 48000);
    for (const talker& t : talkers) {
      if (t.chat) relay(t.name, 20);
      if (t.community) relay(t.name, 20, true);
    }
    for (const talker& t : talkers)
      ASSERT_TRUE(wait_until([&] { return count("play voice " + t.name) == (t.chat ? 1 : 0) + (t.community ? 1 : 0); }))
          << testing::PrintToString(sounds_heard.lines());
    end();
    for (const talker& t : talkers) {
      const long streams = (t.chat ? 1 : 0) + (t.community ? 1 : 0);
      EXPECT_TRUE(wait_until([&] { return count("stop voice " + t.name) >= streams; })) << t.name;
      settle();
      EXPECT_EQ(count("stop voice " + t.name), streams) << t.name;
      const auto lines = sounds_heard.lines();
      const auto last = std::find_if(lines.rbegin(), lines.rend(), [&](const std::string& l) { return l.ends_with(" " + t.name); });
      ASSERT_NE(last, lines.rend());
      EXPECT_EQ(*last, "stop voice " + t.name) << testing::PrintToString(lines);
    }
  }
}

// Voice decoded at a rate of its own plays at that rate, the decoder's: a
// 400 ms batch at 16000 is heard as 400 ms, not sped up threefold as at
// 48000; a rate Opus refused is decoded and heard at 48000.
TEST_F(playback, AVoiceIsHeardAtTheRateItWasDecodedAt) {
  const std::vector<std::pair<int, int>> rates = {{16000, 16000}, {24000, 24000}, {44100, 48000}};
  for (const auto& [samplerate, heard_at] : rates) {
    const std::string name = "at" + std::to_string(samplerate);
    g.players.push_back(add_player(name, samplerate));
    const voice_stream& s = chat_stream(*g.players.back());
    relay(name, 20);
    ASSERT_TRUE(wait_batch(s, 20 * heard_at / 50 * 2)) << samplerate;
    std::lock_guard lock(s.lock);
    ALint frequency = 0;
    al.alGetBufferi(*s.buf, AL_FREQUENCY, &frequency);
    EXPECT_EQ(frequency, heard_at) << samplerate;
  }
}
