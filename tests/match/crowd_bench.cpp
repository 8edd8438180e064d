// The client's cost as the crowd the player can hear grows: N sound
// sources on the map heard where the player stands (ambiences over them,
// point sources around them), N looping moving sounds around them, N other
// players online (silent, and ten of them talking: voice frames arriving
// from the server all along). For each N, through the real frame loop
// (kalvoraloop) of a match in a game window:
//
// - first_ms: the first frame after the crowd came, with a step of the
//   player, which starts what it brings (the sources of the map heard
//   there, the voices' first frames);
// - the frame: its median and the longest (the first included), pacing
//   off so that the frame's own work is measured, the player taking a step
//   every frame (what is heard is looked at again);
// - a key's answer: Escape in a vehicle until "outmotor" is at the server
//   (the median of several keys, pacing on, as the player plays);
// - idle CPU: the process's CPU time (the scripted server's thread left
//   out) over a wall interval of idle frames with pacing on, the OpenAL
//   mixer's and the voice playback's threads included.
//
// The crowd comes through the client's own paths: the map through
// load_map, the moving sounds and the players as server messages through
// the real dispatch (netloop), the voice frames over the network from the
// scripted server. Each N's measuring is bounded in frames and in time, so
// that a client taking seconds a frame at 10,000 ends the run all the same
// (the counters say how many frames and keys were measured).
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/input/events.h"
#include "engine/sound/audio.h"
#include "engine/sound/device.h"
#include "engine/sound/oal.h"
#include "engine/sound/sound.h"
#include "engine/speech/miscellaneous.h"
#include "engine/util/buffer_saving.h"
#include "game/controls/kalvoraloop.h"
#include "game/netmsg/netloop.h"
#include "game/startup/kalvora_main.h"
#include "game/startup/startup_buffers.h"
#include "game/world/map_access.h"
#include "game/world/moving_sounds.h"
#include "globals/globals.h"
#include "net/protocol.h"
#include "tests/sound/sound_helpers.h"
#include "tests/support/bare_programs.h"
#include "tests/support/bench_rounds.h"
#include "tests/support/enet_server.h"
#include "tests/support/sdl_input.h"
#include "tests/support/speech_log.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/thread_times.h"
#include "tests/voice/voice_fixture.h"

using namespace std::chrono_literals;
using crowd_clock = std::chrono::steady_clock;

namespace {

// Where the player stands, on a grass platform of 100 x 100.
constexpr double crowd_x = 50, crowd_y = 50;
constexpr const char* crowd_platform = "platform:0:100:0:100:0:0:grass\n";
constexpr int crowd_talkers = 10;

// The bounds of each N's measuring.
constexpr int most_frames = 200;
constexpr auto frames_time = 1500ms;
constexpr int most_keys = 15;
constexpr auto keys_time = 2000ms;
constexpr auto idle_time = 1000ms;

double crowd_seconds(crowd_clock::time_point since) {
  return std::chrono::duration<double>(crowd_clock::now() - since).count();
}

// The `i`th place of the crowd: rings 2 to 20 tiles around the player,
// all within hearing.
std::pair<double, double> crowd_place(int i) {
  const auto [x, y] = testsupport::ring_place(i);
  return {crowd_x + x, crowd_y + y};
}

std::string crowd_number(double v) { return std::to_string(static_cast<int>(std::lround(v))); }

// One connected match for the whole program, in a game window, with the
// player's default 3-D sound for headphones (HRTF) on.
struct crowd_match {
  testsupport::temp_dir dir{"kalvora-crowd-bench"};
  testsupport::sdl_session sdl;
  testsupport::speech_log speech;
  testsupport::scripted_server server;
  std::vector<std::string> voice_frames;  // 20 ms Opus packets of a tone

  crowd_match() {
    build_globals();
    write_openal_config((dir.path() / "alsoft.ini").string());
    set_openal_config((dir.path() / "alsoft.ini").string());
    soundtest::make_open_pack(dir.path(), {"crowd.ogg", "crowdamb.ogg", "friendcame.ogg", "friendwent.ogg"}, 1.0);
    show_game_window("Kalvora crowd benchmark");
    g.netloop = [](bool events, bool request) { netloop(events, request); };
    if (!g.n.setup_client(100, 100) || g.n.connect("127.0.0.1", server.port()) == 0)
      throw std::runtime_error("no client");
    const auto deadline = crowd_clock::now() + 5s;
    while (g.n.request().type != event_connect) {
      if (crowd_clock::now() > deadline) throw std::runtime_error("no connection");
      std::this_thread::sleep_for(1ms);
    }
    // The game opens its audio at start, long before a match, and gives
    // the listener the player's HRTF choice.
    audio_ready();
    listener = std::make_unique<Listener>();
    listener->hrtf = 1;
    g.mapname = "main";
    g.usemouse = 0;
    g.onlinemsg = 0;  // no arrival notice for each of the crowd
    g.me = vector(crowd_x, crowd_y, 0);
    load_map(crowd_platform);
    g.mapready = true;
    // The crowd's sounds decoded once beforehand, as any sound heard
    // before in the match is: the smallest crowd is no cold start.
    for (const char* name : {"crowd.ogg", "crowdamb.ogg"}) g.p.play_stationary(name, false);
    g.p.destroy_all();
    voice_frames = voicetest::encode(voicetest::tone(48000));
    if (voice_frames.empty()) throw std::runtime_error("no voice frames");
  }
};

crowd_match& the_crowd_match() {
  static crowd_match m;
  return m;
}

// One server message through the real dispatch, as the frame's network
// poll hands it on.
void crowd_message(int channel, const std::string& text) {
  g.e = network_event{event_receive, channel, 0, text};
  netloop(false, false);
}

// The voice frames of the talkers as a server relays them: each talker
// one frame every 20 ms, sent before each frame of the client for the
// time gone by (a frame that takes long meets many at once).
struct voice_feed {
  crowd_match& m;
  int talkers = 0;
  crowd_clock::time_point began = crowd_clock::now();
  long long sent = 0;  // frames sent of each talker

  void due() {
    if (talkers == 0) return;
    const long long now = static_cast<long long>(crowd_seconds(began) / 0.02) + 1;
    for (; sent < now; ++sent) {
      const std::string& frame = m.voice_frames[static_cast<std::size_t>(sent) % m.voice_frames.size()];
      for (int t = 0; t < talkers; ++t) m.server.send(CHANNEL_VOICE, "p" + std::to_string(t) + " " + frame, false);
    }
  }
};

// Each stage of a measuring named on stderr as it begins: a run cut off by
// its time limit (scripts/bench gives each N one) tells where it was.
void crowd_stage(const char* stage) {
  std::fprintf(stderr, "crowd-stage: %s\n", stage);
  std::fflush(stderr);
}

// The player takes a step (and back): what is heard is looked at again.
void crowd_step() { g.me.x = g.me.x == crowd_x ? crowd_x + 1 : crowd_x; }

// Whether the client's device mixes with HRTF, as the bare anchor does.
bool crowd_hears_hrtf() {
  ALCcontext* context = alcGetCurrentContext();
  ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
  ALCint status = 0;
  if (device) alcGetIntegerv(device, ALC_HRTF_STATUS_SOFT, 1, &status);
  return status == ALC_HRTF_ENABLED_SOFT;
}

bool not_the_crowd_server(int, const testsupport::thread_times& t) {
  return t.name != testsupport::scripted_server::thread_name;
}

// Everything measured for one N, as counters of `state`.
void measure_crowd(benchmark::State& state, crowd_match& m, voice_feed& feed, double setup_s) {
  std::vector<double> frames;
  set_event_pacing(false);
  crowd_stage("the first frame");
  auto t = crowd_clock::now();
  crowd_step();
  feed.due();
  kalvoraloop();
  const double first = crowd_seconds(t);
  crowd_stage("the frames");
  const auto frames_began = crowd_clock::now();
  while (static_cast<int>(frames.size()) < most_frames && crowd_clock::now() - frames_began < frames_time) {
    crowd_step();
    feed.due();
    t = crowd_clock::now();
    kalvoraloop();
    frames.push_back(crowd_seconds(t));
  }
  g.me = vector(crowd_x, crowd_y, 0);
  set_event_pacing(true);

  crowd_stage("the keys");
  std::vector<double> keys;
  g.inve = true;
  const auto keys_began = crowd_clock::now();
  while (keys.size() < 3 || (static_cast<int>(keys.size()) < most_keys && crowd_clock::now() - keys_began < keys_time)) {
    m.server.clear_packets();
    t = crowd_clock::now();
    testsupport::push_key(SDLK_ESCAPE);
    while (true) {
      feed.due();
      kalvoraloop();
      if (m.server.wait_for(0, "outmotor", 20ms)) break;
      if (crowd_clock::now() - t > 60s) throw std::runtime_error("the key was never answered");
    }
    keys.push_back(crowd_seconds(t));
  }
  g.inve = false;

  crowd_stage("the idle frames");
  const auto before = testsupport::sample_threads();
  const auto idle_began = crowd_clock::now();
  long long idle_frames = 0;
  while (idle_frames < 3 || crowd_clock::now() - idle_began < idle_time) {
    feed.due();
    kalvoraloop();
    ++idle_frames;
  }
  const double wall = crowd_seconds(idle_began);
  const auto cpu = testsupport::used(before, testsupport::sample_threads(), not_the_crowd_server);

  // The talkers heard: the most of them whose voice plays at once, over a
  // few more frames.
  int voices = 0;
  for (int i = 0; i < 50 && feed.talkers > 0 && voices < feed.talkers; ++i) {
    feed.due();
    kalvoraloop();
    int now = 0;
    for (int t = 0; t < feed.talkers && t < static_cast<int>(g.players.size()); ++t)
      now += voicetest::source_playing(*g.players[static_cast<std::size_t>(t)]) ? 1 : 0;
    voices = std::max(voices, now);
  }

  const double longest = std::max(first, frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end()));
  state.counters["setup_ms"] = setup_s * 1e3;
  state.counters["first_ms"] = first * 1e3;
  state.counters["frame_us"] = testsupport::median(frames) * 1e6;
  state.counters["frame_max_ms"] = longest * 1e3;
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["key_us"] = testsupport::median(keys) * 1e6;
  state.counters["keys"] = static_cast<double>(keys.size());
  state.counters["idle_cpu"] = cpu.seconds / wall;
  state.counters["idle_fps"] = static_cast<double>(idle_frames) / wall;
  state.counters["sounds"] = static_cast<double>(g.p.items.size());
  state.counters["voices"] = voices;
  state.counters["hrtf"] = crowd_hears_hrtf() ? 1 : 0;
}

// The frames and the idle frames beside a bare program that plays as many
// looping 3-D voices as the client has real sources playing (at most its
// budget; the rest are virtual and cost no mixing), on its own device
// opened as the client's is, with HRTF, and knows all `sounds` of the
// crowd: in rounds, which goes first taking turns. Frame rounds, pacing
// off: the client takes a step a frame; the bare's frame polls its events
// and network, and its listener takes the same step (each sound looked at
// for hearing, each voice placed again); the median frame of each side.
// Idle rounds of a second: each side counting its own threads (the client
// all but the server's and the bare's; the bare its thread and its
// device's). Both mixers play all along, so the rounds share the machine
// alike. The frame rounds are short, and more of them steady the verdict
// of a client whose frame is near its goal.
constexpr int bare_frame_pairs = 21;
constexpr auto bare_frames = 300ms;
constexpr int bare_pairs = 7;
constexpr auto bare_round = 1000ms;

void beside_bare_voices(benchmark::State& state, int sounds) {
  crowd_stage("the rounds beside the bare");
  const int voices = static_cast<int>(g.p.items.size());
  testsupport::scripted_server bare_server;
  testsupport::bare_client c(bare_server);
  testsupport::bare_sound bare(voices, sounds);
  const int self = static_cast<int>(gettid());
  auto client_threads = [&bare](int tid, const testsupport::thread_times& t) {
    return !bare.born.count(tid) && not_the_crowd_server(tid, t);
  };
  auto bare_threads = [&bare, self](int tid, const testsupport::thread_times&) {
    return tid == self || bare.born.count(tid) != 0;
  };
  auto frames = [](auto&& frame) {
    std::vector<double> took;
    const auto began = crowd_clock::now();
    while (crowd_clock::now() - began < bare_frames) {
      const auto t = crowd_clock::now();
      frame();
      took.push_back(crowd_seconds(t));
    }
    return testsupport::median(took);
  };
  auto idle = [](auto&& counted, auto&& frame) {
    const auto before = testsupport::sample_threads();
    const auto start = crowd_clock::now();
    while (crowd_clock::now() - start < bare_round) frame();
    const double wall = crowd_seconds(start);
    return testsupport::used(before, testsupport::sample_threads(), counted).seconds / wall;
  };
  double bare_x = 0;
  int heard = 0;
  auto client_frame = [] {
    crowd_step();
    kalvoraloop();
  };
  auto bare_frame = [&] {
    bare_x = bare_x == 0 ? 1 : 0;
    c.busy_frame();
    heard = bare.step_to(bare_x, 0, 40);
  };
  std::vector<double> mine, theirs, ratios, frame_mine, frame_theirs, frame_ratios;
  set_event_pacing(false);
  for (int i = 0; i < bare_frame_pairs; ++i) {
    double client = 0, other = 0;
    for (int side = 0; side < 2; ++side) {
      if ((side == 0) == (i % 2 == 0))
        client = frames(client_frame);
      else
        other = frames(bare_frame);
    }
    frame_mine.push_back(client);
    frame_theirs.push_back(other);
    frame_ratios.push_back(client / other);
  }
  g.me = vector(crowd_x, crowd_y, 0);
  set_event_pacing(true);
  for (int i = 0; i < bare_pairs; ++i) {
    double client = 0, other = 0;
    for (int side = 0; side < 2; ++side) {
      if ((side == 0) == (i % 2 == 0))
        client = idle(client_threads, [] { kalvoraloop(); });
      else
        other = idle(bare_threads, [&c] { c.idle_frame(); });
    }
    mine.push_back(client);
    theirs.push_back(other);
    ratios.push_back(client / other);
  }
  if (heard != sounds) state.SkipWithError("the bare does not hear the whole crowd");
  state.counters["rounds_idle_cpu"] = testsupport::median(mine);
  state.counters["bare_idle_cpu"] = testsupport::median(theirs);
  state.counters["bare_idle_ratio"] = testsupport::median(ratios);
  state.counters["rounds_frame_us"] = testsupport::median(frame_mine) * 1e6;
  state.counters["bare_frame_us"] = testsupport::median(frame_theirs) * 1e6;
  state.counters["bare_frame_ratio"] = testsupport::median(frame_ratios);
  state.counters["bare_voices"] = voices;
  state.counters["bare_hrtf"] = testsupport::mixes_with_hrtf(bare.device) ? 1 : 0;
  state.counters["bare_pairs"] = bare_pairs;
  state.counters["bare_frame_pairs"] = bare_frame_pairs;
}

// The players' steady cost: the crowd of `n` beside the same match with only
// the first `base` of them online, in the same process and in rounds (which
// goes first taking turns; the others go offline and come back between
// rounds, outside the timing), so that both meet the machine's load alike.
// Each round: frames with pacing off and a step a frame (their median), then
// idle frames with pacing on over steady_window (the process's CPU share,
// the server's thread left out). Counters: each side's medians and the
// median of the pairs' ratios.
constexpr int steady_pairs = 7;
constexpr auto steady_frames = 300ms;
constexpr auto steady_window = 3000ms;

void steady_beside_fewer(benchmark::State& state, voice_feed& feed, int n, int base,
                         const std::function<void(int, bool)>& online) {
  crowd_stage("the steady rounds beside the fewer");
  auto round = [&feed](double& frame) {
    set_event_pacing(false);
    std::vector<double> frames;
    const auto began = crowd_clock::now();
    while (crowd_clock::now() - began < steady_frames) {
      crowd_step();
      feed.due();
      const auto t = crowd_clock::now();
      kalvoraloop();
      frames.push_back(crowd_seconds(t));
    }
    g.me = vector(crowd_x, crowd_y, 0);
    set_event_pacing(true);
    frame = testsupport::median(frames);
    const auto before = testsupport::sample_threads();
    const auto start = crowd_clock::now();
    while (crowd_clock::now() - start < steady_window) {
      feed.due();
      kalvoraloop();
    }
    const double wall = crowd_seconds(start);
    return testsupport::used(before, testsupport::sample_threads(), not_the_crowd_server).seconds / wall;
  };
  auto settle = [&feed] {
    for (int i = 0; i < 5; ++i) {
      feed.due();
      kalvoraloop();
    }
  };
  std::vector<double> idle_n, idle_base, frame_n, frame_base, idle_ratios, frame_ratios;
  for (int i = 0; i < steady_pairs; ++i) {
    double fn = 0, fb = 0, in = 0, ib = 0;
    for (int side = 0; side < 2; ++side) {
      const bool many = (side == 0) == (i % 2 == 0);
      for (int p = base; p < n; ++p) online(p, many);
      settle();
      if (many) {
        if (static_cast<int>(g.players.size()) != n) state.SkipWithError("the players were not added again");
        in = round(fn);
      } else {
        ib = round(fb);
      }
    }
    idle_n.push_back(in);
    idle_base.push_back(ib);
    frame_n.push_back(fn);
    frame_base.push_back(fb);
    idle_ratios.push_back(in / ib);
    frame_ratios.push_back(fn / fb);
  }
  for (int p = base; p < n; ++p) online(p, true);
  state.counters["steady_idle_cpu"] = testsupport::median(idle_n);
  state.counters["steady_base_idle_cpu"] = testsupport::median(idle_base);
  state.counters["steady_idle_ratio"] = testsupport::median(idle_ratios);
  state.counters["steady_frame_us"] = testsupport::median(frame_n) * 1e6;
  state.counters["steady_base_frame_us"] = testsupport::median(frame_base) * 1e6;
  state.counters["steady_frame_ratio"] = testsupport::median(frame_ratios);
  state.counters["steady_base"] = base;
  state.counters["steady_pairs"] = steady_pairs;
  state.counters["steady_window_s"] = std::chrono::duration<double>(steady_window).count();
}

// N sources of the map heard where the player stands: every other one an
// ambience whose box holds the player, the rest point sources around them.
void BM_CrowdSources(benchmark::State& state) {
  crowd_match& m = the_crowd_match();
  const int n = static_cast<int>(state.range(0));
  std::string map = crowd_platform;
  for (int i = 0; i < n; ++i) {
    if (i % 2) {
      map += "amb:30:70:30:70:0:0:crowdamb.ogg:-10\n";
    } else {
      const auto [x, y] = crowd_place(i);
      map += "src:" + crowd_number(x) + ":" + crowd_number(x) + ":" + crowd_number(y) + ":" + crowd_number(y) +
             ":0:0:crowd.ogg:-10\n";
    }
  }
  voice_feed feed{m};
  for (auto _ : state) {
    crowd_stage("the crowd arriving");
    const auto t = crowd_clock::now();
    load_map(map);
    const double setup = crowd_seconds(t);
    measure_crowd(state, m, feed, setup);
    if (n > 1) beside_bare_voices(state, n);
  }
  load_map(crowd_platform);
  kalvoraloop();
}

// N looping moving sounds around the player, created by the server.
void BM_CrowdMovingSounds(benchmark::State& state) {
  crowd_match& m = the_crowd_match();
  const int n = static_cast<int>(state.range(0));
  voice_feed feed{m};
  for (auto _ : state) {
    crowd_stage("the crowd arriving");
    const auto t = crowd_clock::now();
    for (int i = 0; i < n; ++i) {
      const auto [x, y] = crowd_place(i);
      crowd_message(CHANNEL_COMMANDS, "createmsound crowd" + std::to_string(i) + " crowd " + std::to_string(x) + " " +
                                          std::to_string(y) + " 0 main -10");
    }
    const double setup = crowd_seconds(t);
    measure_crowd(state, m, feed, setup);
    if (n > 1) beside_bare_voices(state, n);
  }
  destroy_all_msounds();
  kalvoraloop();
}

// N other players online around the player; the first `talking` of them
// (at most ten) talk all along.
void BM_CrowdPlayers(benchmark::State& state) {
  crowd_match& m = the_crowd_match();
  const int talking = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  auto place_of = [](int i) {
    const auto [x, y] = crowd_place(i);
    return std::to_string(x) + " " + std::to_string(y) + " 0 p" + std::to_string(i) + " main";
  };
  voice_feed feed{m};
  for (auto _ : state) {
    crowd_stage("the crowd arriving");
    const auto t = crowd_clock::now();
    for (int i = 0; i < n; ++i) crowd_message(CHANNEL_COMMANDS, "online " + place_of(i) + " 48000");
    const double setup = crowd_seconds(t);
    if (static_cast<int>(g.players.size()) != n) state.SkipWithError("the players were not added");
    feed.talkers = std::min(talking, n);
    feed.began = crowd_clock::now();
    measure_crowd(state, m, feed, setup);
    // The baseline of the talking crowd is its ten talkers alone, of the
    // silent one a single player.
    const int base = talking > 0 ? crowd_talkers : 1;
    if (n > base)
      steady_beside_fewer(state, feed, n, base, [&place_of](int p, bool on) {
        crowd_message(CHANNEL_COMMANDS, (on ? "online " : "offline ") + place_of(p) + (on ? " 48000" : ""));
      });
  }
  for (int i = 0; i < n; ++i) crowd_message(CHANNEL_COMMANDS, "offline " + place_of(i));
  feed.talkers = 0;
  kalvoraloop();
}

// The same players arriving again, each time after all of them went
// offline, as a player who hears arrivals and departures meets them: each
// one's cue placed near the player, its notice spoken and filed in the
// message buffers, which are saved to disk as they change. For each
// arrival: the process's CPU time (the scripted server's thread left out)
// from its first "online" to arrival_watch after its last, frames with
// pacing on in between, the messages' own time included; and that time
// beside the first arrival's.
constexpr int arrivals = 3;
constexpr auto arrival_watch = 2000ms;

void BM_CrowdArrivesAgain(benchmark::State& state) {
  crowd_match& m = the_crowd_match();
  const int n = static_cast<int>(state.range(0));
  // The message buffers as the game starts them, saved in this run's folder.
  const std::filesystem::path config = m.dir.path() / "config";
  std::filesystem::create_directories(config / "brellworks/kalvora");
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  g.buffersave = 1;
  restore_buffers();
  g.onlinemsg = 1;
  auto place_of = [](int i) {
    const auto [x, y] = crowd_place(i);
    return std::to_string(x) + " " + std::to_string(y) + " 0 p" + std::to_string(i) + " main";
  };
  auto frames_for = [](std::chrono::milliseconds span, crowd_clock::time_point since) {
    while (crowd_clock::now() - since < span) kalvoraloop();
  };
  set_event_pacing(true);
  for (auto _ : state) {
    for (int round = 1; round <= arrivals; ++round) {
      const std::string which = std::to_string(round);
      crowd_stage(("arrival " + which).c_str());
      const auto before = testsupport::sample_threads();
      const auto t = crowd_clock::now();
      for (int i = 0; i < n; ++i) crowd_message(CHANNEL_COMMANDS, "online " + place_of(i) + " 48000");
      state.counters["messages_ms_" + which] = crowd_seconds(t) * 1e3;
      frames_for(arrival_watch, crowd_clock::now());
      const auto cpu = testsupport::used(before, testsupport::sample_threads(), not_the_crowd_server);
      state.counters["cpu_s_" + which] = cpu.seconds;
      if (static_cast<int>(g.players.size()) != n) state.SkipWithError("the players were not added");
      crowd_stage(("departure " + which).c_str());
      for (int i = 0; i < n; ++i) crowd_message(CHANNEL_COMMANDS, "offline " + place_of(i));
      frames_for(arrival_watch, crowd_clock::now());
    }
  }
  state.counters["watch_s"] = std::chrono::duration<double>(arrival_watch).count();
  state.counters["again_ratio"] = state.counters["cpu_s_2"] / state.counters["cpu_s_1"];
  state.counters["third_ratio"] = state.counters["cpu_s_3"] / state.counters["cpu_s_1"];
  state.counters["hrtf"] = crowd_hears_hrtf() ? 1 : 0;
  g.onlinemsg = 0;
  buffers_autosave("");
  g.p.destroy_all();
  kalvoraloop();
}

BENCHMARK(BM_CrowdSources)->ArgName("n")->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->UseRealTime();
BENCHMARK(BM_CrowdMovingSounds)->ArgName("n")->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->UseRealTime();
// The talking crowd's own baseline is ten players, all ten talking: the
// ten voices are heard at every N, only the silent crowd beside them grows.
BENCHMARK(BM_CrowdPlayers)
    ->ArgNames({"talking", "n"})
    ->Args({0, 1})
    ->Args({0, 100})
    ->Args({0, 1000})
    ->Args({0, 10000})
    ->Args({crowd_talkers, 10})
    ->Args({crowd_talkers, 100})
    ->Args({crowd_talkers, 1000})
    ->Args({crowd_talkers, 10000})
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_CrowdArrivesAgain)->ArgName("n")->Arg(10000)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
