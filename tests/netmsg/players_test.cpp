// Other players joining and leaving, with their notices and voice objects,
// and the reports that move them.
#include <gtest/gtest.h>
#include <opus/opus.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/sound/oal.h"
#include "engine/world/player.h"
#include "engine/world/player_list.h"
#include "game/startup/match_reset.h"
#include "game/voice/playback_thread.h"
#include "game/world/positions.h"
#include "globals/globals.h"
#include "globals/unwind.h"
#include "tests/netmsg/server_message_fixture.h"
#include "tests/support/frame_cost.h"
#include "tests/support/wait_limit.h"

namespace {

// The audio device starts threads of its own when it opens; counted only
// once it is open, the threads are the players' own.
std::size_t running_threads() {
  ALuint source = 0;
  al.alGenSources(1, &source);
  al.alDeleteSources(1, &source);
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// The thread count once it equals `expected`, or the last one counted when
// it does not within the tests' wait limit: a thread just joined can still
// be listed for a moment on a loaded machine, while one left running stays
// listed for good.
std::size_t threads_settle_at(std::size_t expected) {
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  std::size_t n = running_threads();
  while (n != expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    n = running_threads();
  }
  return n;
}

std::vector<std::string> player_names() {
  std::vector<std::string> names;
  for (const auto& p : g.players) names.push_back(p->name);
  return names;
}

// Opus packets of 20 ms of a tone at 48000 Hz, as a player's voice sends them.
std::vector<std::string> crowd_voice_packets(std::size_t count) {
  int err = 0;
  OpusEncoder* encoder = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &err);
  std::vector<std::string> packets;
  std::vector<opus_int16> pcm(960);
  unsigned char out[4000];
  for (std::size_t n = 0; encoder && n < count; ++n) {
    for (std::size_t i = 0; i < pcm.size(); ++i)
      pcm[i] = static_cast<opus_int16>(8000 * std::sin(2 * M_PI * 440 * double(n * 960 + i) / 48000));
    const int size = opus_encode(encoder, pcm.data(), 960, out, sizeof out);
    if (size > 0) packets.emplace_back(reinterpret_cast<const char*>(out), static_cast<std::size_t>(size));
  }
  if (encoder) opus_encoder_destroy(encoder);
  return packets;
}

bool voice_source_plays(player& p) {
  std::lock_guard lock(p.voice_lock);
  ALint state = 0;
  if (p.alsrc) al.alGetSourcei(*p.alsrc, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

}  // namespace

class players_test : public server_messages {
 protected:
  players_test() {
    g.name = "me";
    g.mapname = "main";
    g.me = {50, 50, 0};
    g.facing = 0;
    g.onlinemsg = 1;
  }
};

TEST_F(players_test, ArrivalAndDepartureNotices) {
  struct row {
    std::string message;
    std::string sound;  // "" when nothing plays
    bool in_3d;
    std::string line;   // "" when nothing is filed
  };
  const std::vector<row> rows = {
      // Within 20 tiles on every axis, on the listener's map: placed.
      {"offline 30.1 69.9 19.9 bob main", "friendwent.ogg", true, "Friend bob went offline"},
      {"online 31 50 0 bob main 48000", "friendcame.ogg", true, "friend bob came online"},
      // Exactly 20 tiles away on one axis: a plain cue and the same line.
      {"offline 70 50 0 bob main", "friendwent.ogg", false, "Friend bob went offline"},
      {"online 50 50 -20 carl main 48000", "friendcame.ogg", false, "friend carl came online"},
      // Another map, however close.
      {"online 50 50 0 dora lobby 48000", "friendcame.ogg", false, "friend dora came online"},
      // The own name is never placed.
      {"online 50 50 0 me main 48000", "friendcame.ogg", false, "friend me came online"},
  };
  for (const row& r : rows) {
    g.p.destroy_all();
    g.buffers[11].items.clear();
    receive(0, r.message);
    if (r.sound.empty()) {
      EXPECT_TRUE(sounds().empty()) << r.message;
    } else {
      ASSERT_EQ(sounds(), std::vector<std::string>{r.sound}) << r.message;
      const pool_item item = g.p.items.front();
      EXPECT_EQ(item->placed_3d, r.in_3d) << r.message;
      EXPECT_FLOAT_EQ(float(item->handle->volume), -20) << r.message;
    }
    EXPECT_EQ(buffer("online and offline notifications"), std::vector<std::string>{r.line}) << r.message;
  }

  // With the notices off nothing plays and nothing is filed, but players
  // still come and go.
  g.onlinemsg = 0;
  g.p.destroy_all();
  g.buffers[11].items.clear();
  command("online 50 50 0 erik main 16000");
  command("offline 50 50 0 carl main");
  EXPECT_TRUE(sounds().empty());
  EXPECT_TRUE(buffer("online and offline notifications").empty());
  EXPECT_EQ(player_names(), (std::vector<std::string>{"dora", "me", "erik"}));
}

TEST_F(players_test, AddsWithTheirRatesAndAskForFriendsEachTime) {
  struct row {
    std::string message;
    std::string name, map;
    double x, y, z;
    int rate;
  };
  const std::vector<row> rows = {
      {"online 1 2 3 anna main 24000", "anna", "main", 1, 2, 3, 24000},
      // A rate Opus cannot decode at is heard at 48000.
      {"online 1 2 3 bob main 44100", "bob", "main", 1, 2, 3, 48000},
      {"online2 4.5 5 6 carl arena 16000", "carl", "arena", 4.5, 5, 6, 16000},
      {"online2 4 5 6 dora arena", "dora", "arena", 4, 5, 6, 48000},
      {"online2 4 5 6 erik arena fast", "erik", "arena", 4, 5, 6, 48000},
      // The map comes before the name here.
      {"forcespawn 7 8 9 lobby fred 8000", "fred", "lobby", 7, 8, 9, 8000},
      {"forcespawn 7 8 9 lobby gina", "gina", "lobby", 7, 8, 9, 48000},
      {"forcespawn 7 8 9 lobby hans 99999999999999999999", "hans", "lobby", 7, 8, 9, 48000},
  };
  for (const row& r : rows) {
    receive(0, r.message);
    ASSERT_FALSE(g.players.empty()) << r.message;
    const std::shared_ptr<player>& p = g.players.back();
    EXPECT_EQ(p->name, r.name) << r.message;
    EXPECT_EQ(p->map, r.map) << r.message;
    EXPECT_EQ(vector(p->x, p->y, p->z), vector(r.x, r.y, r.z)) << r.message;
    EXPECT_EQ(p->samplerate, r.rate) << r.message;
    // Decoders are made when the player's voice arrives.
    EXPECT_FALSE(p->opus_decoder) << r.message;
    EXPECT_FALSE(p->opus_decoder2) << r.message;
  }
  EXPECT_EQ(requests(), std::vector<std::string>(rows.size(), "resetfriends"));
  // A forcespawn without its name is no forcespawn: spoken.
  command("forcespawn 7 8 9 lobby");
  EXPECT_EQ(speech_.lines(), std::vector<std::string>{"forcespawn 7 8 9 lobby"});
  EXPECT_EQ(g.players.size(), rows.size());
}

TEST_F(players_test, EachPlayerGetsTwoVoiceStreamsAtTheVoiceVolume) {
  for (int volume : {50, 0, 100}) {
    g.volumeg = volume;
    const std::size_t threads_before = running_threads();
    command("online2 1 1 0 p" + std::to_string(volume) + " main 48000");
    const std::shared_ptr<player> p = g.players.back();
    EXPECT_EQ(threads_settle_at(threads_before), threads_before) << volume;
    // A silent player holds none; each stream takes its own with its voice.
    EXPECT_FALSE(p->alsrc || p->albuf || p->alsrc2 || p->albuf2);
    receive(5, p->name + " x");
    receive(6, p->name + " x");
    struct stream {
      std::optional<unsigned> src, buf;
    };
    for (const stream& s : {stream{p->alsrc, p->albuf}, stream{p->alsrc2, p->albuf2}}) {
      ASSERT_TRUE(s.src && s.buf);
      EXPECT_TRUE(al.alIsSource(*s.src));
      EXPECT_TRUE(al.alIsBuffer(*s.buf));
      ALfloat gain = -1;
      al.alGetSourcef(*s.src, AL_GAIN, &gain);
      EXPECT_FLOAT_EQ(gain, volume / 100.0f);
      ALint direct = 0, attached = 0;
      al.alGetSourcei(*s.src, AL_DIRECT_CHANNELS_SOFT, &direct);
      al.alGetSourcei(*s.src, AL_BUFFER, &attached);
      EXPECT_EQ(direct, AL_TRUE);
      EXPECT_EQ(static_cast<unsigned>(attached), *s.buf);
    }
    EXPECT_NE(p->alsrc, p->alsrc2);
  }
}

// A player who leaves has its voice playback stopped; its OpenAL objects
// go with the last holder of the record.
TEST_F(players_test, LeavingStopsThePlayersVoice) {
  // The run's first voice starts the one thread that plays every voice,
  // whichever test brings it.
  const std::size_t threads_before = running_threads() + (voice_playback_running() ? 0 : 1);
  command("online 1 1 0 anna main 48000");
  command("online 2 2 0 bob main 48000");
  for (const char* name : {"anna", "bob"}) receive(5, std::string(name) + " x");
  std::weak_ptr<player> anna = g.players.front();
  ASSERT_TRUE(g.players.front()->alsrc);
  const unsigned source = *g.players.front()->alsrc;
  EXPECT_EQ(threads_settle_at(threads_before), threads_before);

  command("offline 1 1 0 anna main");
  EXPECT_EQ(player_names(), std::vector<std::string>{"bob"});
  EXPECT_TRUE(anna.expired());
  EXPECT_FALSE(al.alIsSource(source));

  command("offline2 2 2 0 bob");
  EXPECT_TRUE(g.players.empty());
  EXPECT_EQ(threads_settle_at(threads_before), threads_before);
  // Someone who is not listed leaving changes nothing.
  command("offline2 0 0 0 nobody");
  command("offline 0 0 0 nobody main");
  EXPECT_TRUE(g.players.empty());
}

TEST_F(players_test, ResetStopsEveryPlayersVoiceBeforeItsObjectsGo) {
  const std::size_t threads_before = running_threads() + (voice_playback_running() ? 0 : 1);
  command("online 1 1 0 anna main 48000");
  command("forcespawn 2 2 0 main bob");
  for (const char* name : {"anna", "bob"}) {
    receive(5, std::string(name) + " x");
    receive(6, std::string(name) + " x");
  }
  std::vector<std::weak_ptr<player>> held(g.players.begin(), g.players.end());
  std::vector<unsigned> objects;
  for (const auto& p : g.players) ASSERT_TRUE(p->alsrc && p->alsrc2);
  for (const auto& p : g.players) objects.insert(objects.end(), {*p->alsrc, *p->alsrc2});
  ASSERT_EQ(threads_settle_at(threads_before), threads_before);

  reset();
  EXPECT_TRUE(g.players.empty());
  EXPECT_EQ(threads_settle_at(threads_before), threads_before);
  for (const auto& w : held) EXPECT_TRUE(w.expired());
  for (unsigned source : objects) EXPECT_FALSE(al.alIsSource(source));
}

// A crowd costs no thread of its own: the process runs as many threads
// with 1,000 silent players as with 10, and one of them who talks is heard.
TEST_F(players_test, ACrowdTakesNoThreadsAndATalkerIsHeard) {
  const auto join = [](int from, int to) {
    for (int i = from; i < to; ++i) command("online2 1 1 0 crowd" + std::to_string(i) + " main 48000");
  };
  join(0, 10);
  const std::size_t with_ten = running_threads();
  join(10, 1000);
  ASSERT_EQ(g.players.size(), 1000u);
  EXPECT_EQ(threads_settle_at(with_ten), with_ten);

  const std::shared_ptr<player> talker = g.players[500];
  for (const std::string& packet : crowd_voice_packets(20)) receive(5, talker->name + " " + packet);
  EXPECT_TRUE(pump_until([&] { return voice_source_plays(*talker); })) << "his voice is heard";
  // Playing him took at most the one thread that plays every voice.
  EXPECT_LE(running_threads(), with_ten + 1);
  for (const auto& p : g.players) {
    if (p == talker) continue;
    EXPECT_FALSE(voice_source_plays(*p)) << p->name;
  }
}

// A step of the listener places the voices of those who talk, not of every
// player: among 10,000 silent players it costs what it does among 10, and a
// talker's voice still follows it.
TEST_F(players_test, AStepAmongAQuietCrowdCostsWhatOneAmongFewDoesAndVoicesFollowIt) {
  const auto join = [](int from, int to) {
    for (int i = from; i < to; ++i) command("online2 1 1 0 quiet" + std::to_string(i) + " main 48000");
  };
  const auto steps_take = [] {
    return testsupport::median_seconds([] {
      for (int i = 0; i < 50; ++i) {
        g.me.x += 0.001;
        positions();
      }
    });
  };
  join(0, 10);
  const std::shared_ptr<player> talker = g.players[5];
  for (const std::string& packet : crowd_voice_packets(20)) receive(5, talker->name + " " + packet);
  ASSERT_TRUE(pump_until([&] { return voice_source_plays(*talker); })) << "his voice is heard";
  const double among_few = steps_take();
  join(10, 10'000);
  ASSERT_EQ(g.players.size(), 10'000u);
  const double among_many = steps_take();
  EXPECT_LT(among_many, among_few * 10) << "50 steps took " << among_many << " s among 10,000, " << among_few
                                        << " s among 10";

  const auto heard_at = [&] {
    std::lock_guard lock(talker->voice_lock);
    ALfloat x = 0, y = 0, z = 0;
    if (talker->alsrc) al.alGetSource3f(*talker->alsrc, AL_POSITION, &x, &y, &z);
    return std::vector<float>{x, y, z};
  };
  const std::vector<float> before = heard_at();
  g.me.x += 5;
  positions();
  EXPECT_NE(heard_at(), before) << "the talker's voice stayed where it was heard before the step";
}

// A position report finds its player at once: among 10,000 it costs what
// it does among 10 (each walked the list up to its player), and after a
// departure has moved everyone behind it the reports still move the right
// ones.
TEST_F(players_test, APositionReportCostsTheSameAmongManyAsAmongFew) {
  const auto join = [](int from, int to) {
    for (int i = from; i < to; ++i) command("online2 1 1 0 mover" + std::to_string(i) + " main 48000");
  };
  // Reports for the ten last listed, each to a new place.
  const auto reports_take = [] {
    const std::size_t n = g.players.size();
    int step = 0;
    return testsupport::median_seconds([&] {
      for (int i = 0; i < 100; ++i) {
        const std::string& name = g.players[n - 1 - static_cast<std::size_t>(i % 10)]->name;
        receive(20, "update_player " + std::to_string(++step % 50) + " 2 0 " + name + " main 90");
      }
    });
  };
  join(0, 10);
  const double among_few = reports_take();
  join(10, 10'000);
  const double among_many = reports_take();
  EXPECT_LT(among_many, among_few * 10) << "100 reports took " << among_many << " s among 10,000, " << among_few
                                        << " s among 10";

  command("offline2 1 1 0 mover0");
  command("offline2 1 1 0 mover5000");
  for (const int i : {1, 4999, 5001, 9999}) {
    const std::string name = "mover" + std::to_string(i);
    receive(20, "update_player 7 8 0 " + name + " main 180");
    const int index = get_player_index(g.players, name);
    ASSERT_GE(index, 0) << name;
    const player& moved = *g.players[static_cast<std::size_t>(index)];
    EXPECT_EQ(moved.name, name);
    EXPECT_EQ(moved.x, 7) << name;
    EXPECT_EQ(moved.facing, 180) << name;
  }
  EXPECT_EQ(get_player_index(g.players, "mover0"), -1);
  EXPECT_EQ(get_player_index(g.players, "mover5000"), -1);
  EXPECT_EQ(g.players.size(), 9'998u);
}

// Players beyond the bound are not added, each refused with one line on
// stderr; a player already listed may still arrive again.
TEST_F(players_test, PlayersBeyondTheBoundAreRefusedOnce) {
  for (std::size_t i = 0; i < max_players; ++i)
    command("online2 1 1 0 many" + std::to_string(i) + " main 48000");
  ASSERT_EQ(g.players.size(), max_players);
  ::testing::internal::CaptureStderr();
  command("online2 1 1 0 onetoomany main 48000");
  command("online 1 1 0 onetoomany main 48000");
  command("forcespawn 4 4 0 main many7 48000");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(g.players.size(), max_players);
  EXPECT_EQ(get_player_index(g.players, "onetoomany"), -1);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
  EXPECT_NE(said.find("onetoomany"), std::string::npos) << said;
  EXPECT_EQ(g.players.back()->name, "many7");
  EXPECT_EQ(g.players.back()->x, 4);
}

// A crowd arriving at once: each arrival's notice wants a source, and
// once the crowd's notices hold them all the rest find none. That is told
// once for the sound, then only at the 10th, 100th and 1000th time, with
// the count.
TEST_F(players_test, NoticesThatFindNoSourceAreToldOnceThenCounted) {
  // Far from the listener: plain notices, which no nearer sound displaces.
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 10'050; ++i) command("online 200 200 0 crowd" + std::to_string(i) + " main 48000");
  const std::string said = ::testing::internal::GetCapturedStderr();
  std::vector<std::string> lines;
  std::istringstream all(said);
  for (std::string line; std::getline(all, line);)
    if (line.find("no OpenAL source left") != std::string::npos) lines.push_back(line);
  // Thousands find none (some more sources come free as notices end on a
  // slow machine): the count reaches 10 at least, and no more than 10,050.
  ASSERT_GE(lines.size(), 2u) << said.substr(0, 2000);
  EXPECT_LE(lines.size(), 5u) << said.substr(0, 2000);
  const std::string told = "sound: cannot load \"friendcame.ogg\": no OpenAL source left";
  EXPECT_EQ(lines[0], told);
  std::string times = "1";
  for (std::size_t i = 1; i < lines.size(); ++i) {
    times += "0";
    EXPECT_EQ(lines[i], told + " (" + times + " times so far)");
  }
}

TEST_F(players_test, TheOwnAccountGoneEndsTheMatch) {
  for (const char* message : {"offline 1 1 0 me main", "offline2 1 1 0 me"}) {
    std::vector<std::string> steps;
    g.reset = [&](bool pools) { steps.push_back(pools ? "reset" : "reset without pools"); };
    EXPECT_THROW(command(message), unwind_to_account_screen) << message;
    EXPECT_EQ(steps, std::vector<std::string>{"reset"}) << message;
    EXPECT_TRUE(buffer("online and offline notifications").empty()) << message;
  }
  g.reset = nullptr;
  // Without a name field the rows do not take the message.
  command("offline");
  command("offline2");
  EXPECT_EQ(speech_.lines(), (std::vector<std::string>{"offline", "offline2"}));
}

TEST_F(players_test, PositionReportsMoveListedPlayers) {
  command("online2 0 0 0 anna main 48000");
  const std::shared_ptr<player> anna = g.players.back();
  struct row {
    std::string message;
    double x, y, z;
    std::string map;
    int facing;
  };
  const std::vector<row> rows = {
      {"update_player 1 2 3 anna main 90", 1, 2, 3, "main", 90},
      // Brought into 0..359 as it arrives.
      {"update_player 1.5 -2 0 anna arena 359.7", 1.5, -2, 0, "arena", 0},
      {"update_player 1 1 1 anna main 2147483647", 1, 1, 1, "main", 127},
      {"update_player 1 1 1 anna main 0.5", 1, 1, 1, "main", 0},
      {"update_player 1 1 1 anna main 1.5", 1, 1, 1, "main", 2},
      {"update_player2 4 5 6 anna main 90.5", 4, 5, 6, "main", 90},
      {"update_player2 4 5 6 anna main 91.5", 4, 5, 6, "main", 92},
      {"update_player2 4 5 6 anna main -630", 4, 5, 6, "main", 90},
      // Another keyword, or another name, moves nobody here.
      {"teleport 9 9 9 anna main 9", 4, 5, 6, "main", 90},
      {"update_player 9 9 9 bob main 9", 4, 5, 6, "main", 90},
  };
  for (const row& r : rows) {
    receive(20, r.message);
    EXPECT_EQ(vector(anna->x, anna->y, anna->z), vector(r.x, r.y, r.z)) << r.message;
    EXPECT_EQ(anna->map, r.map) << r.message;
    EXPECT_EQ(anna->facing, r.facing) << r.message;
  }
  EXPECT_TRUE(speech_.lines().empty());
}
