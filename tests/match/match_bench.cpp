// An idle match frame (CPU share of one core and wake-ups a second, with
// and without the input pump's pacing), the time from a pushed key to its
// request arriving at the scripted server (median and p99), and bursts of
// server messages drained by the frame loop; each beside a bare SDL2 + ENet
// program doing the same in the same run (the bare_* benchmarks, and the
// bare_* counters of the bursts, which alternate the two so that a change
// in the machine's load meets both alike).
//
// CPU is counted per thread from the kernel's scheduler figures: the
// scripted server's thread is left out (a real server runs elsewhere), and
// the bare program is its own thread alone, or with its OpenAL device's
// threads when it has one (the idle rounds beside the bare with sound).
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/input/events.h"
#include "engine/sound/audio.h"
#include "engine/sound/device.h"
#include "engine/sound/oal.h"
#include "engine/speech/miscellaneous.h"
#include "engine/world/player.h"
#include "game/controls/kalvoraloop.h"
#include "game/netmsg/netloop.h"
#include "game/startup/kalvora_main.h"
#include "globals/globals.h"
#include "tests/sound/sound_helpers.h"
#include "tests/support/enet_server.h"
#include "tests/support/largest_map.h"
#include "tests/support/sdl_input.h"
#include "tests/support/speech_log.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/thread_times.h"
#include "tests/support/bare_programs.h"
#include "tests/support/bench_rounds.h"

using namespace std::chrono_literals;

namespace {

using testsupport::median;
using testsupport::process_times;
using testsupport::sample_threads;
using testsupport::thread_times;
using testsupport::usage;
using testsupport::used;

bool not_the_server(int, const thread_times& t) { return t.name != testsupport::scripted_server::thread_name; }

// One line a thread on stderr, for finding where idle time goes
// (KALVORA_BENCH_THREADS=1).
void report_threads(const char* what, const process_times& before, const process_times& after, double wall) {
  if (!std::getenv("KALVORA_BENCH_THREADS")) return;
  for (const auto& [tid, t] : after) {
    auto it = before.find(tid);
    const double s = t.seconds - (it == before.end() ? 0 : it->second.seconds);
    const long long w = t.wakeups - (it == before.end() ? 0 : it->second.wakeups);
    std::fprintf(stderr, "%s: thread %d %-16s %6.2f %% of a core, %7.0f wake-ups/s\n", what, tid, t.name.c_str(),
                 100 * s / wall, static_cast<double>(w) / wall);
  }
}

// A mixed burst: half other players' position updates (channel 20), half
// positional sounds (channel 3).
constexpr int mixed_burst = 10000;
constexpr int listed_players = 50;

std::vector<std::pair<int, std::string>> mixed_messages() {
  std::vector<std::pair<int, std::string>> out;
  for (int i = 0; i < mixed_burst; ++i) {
    const std::string n = std::to_string(i % 97);
    if (i % 2)
      out.emplace_back(20, "update_player " + n + ".5 " + n + " 0 p" + std::to_string(i % listed_players) + " main " +
                               std::to_string(i % 360) + ".5");
    else
      out.emplace_back(3, std::string(i % 4 ? "shot " : "step ") + n + " " + n + ".5 0 main 100");
  }
  return out;
}

// One connected match for the whole program, in a game window.
struct match {
  static inline long long received = 0;  // server messages the frames took
  testsupport::temp_dir dir{"kalvora-bench"};
  testsupport::sdl_session sdl;
  testsupport::speech_log speech;
  testsupport::scripted_server server;

  match() {
    build_globals();
    // The game's own audio settings (as many sources as a burst of sounds
    // needs) and a pack with the burst's sounds.
    write_openal_config((dir.path() / "alsoft.ini").string());
    set_openal_config((dir.path() / "alsoft.ini").string());
    soundtest::make_open_pack(dir.path(), {"shot.ogg", "step.ogg"}, 0.05);
    show_game_window("Kalvora benchmark");
    g.netloop = [](bool events, bool request) {
      netloop(events, request);
      if (g.e.type == event_receive) ++received;
    };
    if (!g.n.setup_client(100, 100) || g.n.connect("127.0.0.1", server.port()) == 0)
      throw std::runtime_error("no client");
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (g.n.request().type != event_connect) {
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no connection");
      std::this_thread::sleep_for(1ms);
    }
    // The game opens its audio at start, long before a match.
    audio_ready();
    g.mapname = "main";
    g.usemouse = 1;
    for (int i = 0; i < listed_players; ++i)
      g.players.push_back(std::make_shared<player>(i, i, 0, "main", "p" + std::to_string(i), 48000));
  }
};

match& the_match() {
  static match m;
  return m;
}

void BM_IdleMatchFrame(benchmark::State& state) {
  the_match();
  set_event_pacing(state.range(0) != 0);
  const auto before = sample_threads();
  const auto wall_before = std::chrono::steady_clock::now();
  for (auto _ : state) kalvoraloop();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
  const auto after = sample_threads();
  const usage u = used(before, after, not_the_server);
  state.counters["cpu_share"] = u.seconds / wall;
  state.counters["wakeups_per_s"] = static_cast<double>(u.wakeups) / wall;
  state.counters["fps"] = static_cast<double>(state.iterations()) / wall;
  report_threads(state.range(0) ? "idle, pacing on" : "idle, pacing off", before, after, wall);
  set_event_pacing(true);
}
BENCHMARK(BM_IdleMatchFrame)->ArgName("pacing")->Arg(1)->Arg(0)->MinTime(3.0)->UseRealTime();

double percentile_us(std::vector<double> seconds, int percent) {
  if (seconds.empty()) return 0;
  std::sort(seconds.begin(), seconds.end());
  return seconds[std::min(seconds.size() - 1, seconds.size() * percent / 100)] * 1e6;
}

void latency_counters(benchmark::State& state, const std::vector<double>& took) {
  state.counters["p50_us"] = percentile_us(took, 50);
  state.counters["p99_us"] = percentile_us(took, 99);
}

// In a vehicle Escape sends "outmotor" from the frame that sees the key.
void BM_KeyToRequest(benchmark::State& state) {
  match& m = the_match();
  g.inve = true;
  std::vector<double> took;
  for (auto _ : state) {
    m.server.clear_packets();
    const auto start = std::chrono::steady_clock::now();
    testsupport::push_key(SDLK_ESCAPE);
    // After each frame wait for the packet itself: polling with more
    // frames would count the next frame's idle sleep as latency.
    while (true) {
      kalvoraloop();
      if (m.server.wait_for(0, "outmotor", 20ms)) break;
    }
    took.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.SetIterationTime(took.back());
  }
  g.inve = false;
  latency_counters(state, took);
}
BENCHMARK(BM_KeyToRequest)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same key while a map of the largest size arrives: the server sends
// the map and a line after it; every key pressed until the line is taken
// (which waits for the map to be in place) is timed as above. Also the
// time the map took to come into effect and the longest frame meanwhile.
void BM_MapArrivalKeyToRequest(benchmark::State& state) {
  match& m = the_match();
  const std::string map = "mapdata " + testsupport::largest_map();
  g.inve = true;
  std::vector<double> took, arrivals, frames;
  for (auto _ : state) {
    const long long goal = match::received + 2;
    const auto sent = std::chrono::steady_clock::now();
    m.server.send(0, map);
    m.server.send(0, "the map is in");
    while (match::received < goal) {
      m.server.clear_packets();
      const auto start = std::chrono::steady_clock::now();
      testsupport::push_key(SDLK_ESCAPE);
      while (true) {
        const auto frame_start = std::chrono::steady_clock::now();
        kalvoraloop();
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - frame_start).count());
        if (m.server.wait_for(0, "outmotor", 20ms)) break;
      }
      took.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (std::chrono::steady_clock::now() - sent > 60s) throw std::runtime_error("the map never came into effect");
    }
    arrivals.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count());
    state.SetIterationTime(arrivals.back());
  }
  g.inve = false;
  latency_counters(state, took);
  state.counters["longest_us"] = took.empty() ? 0 : *std::max_element(took.begin(), took.end()) * 1e6;
  state.counters["keys"] = static_cast<double>(took.size());
  state.counters["arrival_ms"] = testsupport::median(arrivals) * 1000;
  state.counters["frame_max_ms"] = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end()) * 1000;
}
BENCHMARK(BM_MapArrivalKeyToRequest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The bare program: an SDL2 window's events and one ENet host, no game.
using testsupport::bare_client;

// Idle: the bare program sleeps in SDL's event wait and services ENet.
// Only its own thread counts: the game's threads idle on beside it.
void bare_IdleClientBlockingOnEvents(benchmark::State& state) {
  match& m = the_match();
  bare_client c(m.server);
  const int self = static_cast<int>(gettid());
  auto mine = [self](int tid, const thread_times&) { return tid == self; };
  const auto before = sample_threads();
  const auto wall_before = std::chrono::steady_clock::now();
  SDL_Event e;
  ENetEvent n;
  for (auto _ : state) {
    SDL_WaitEventTimeout(&e, 10);
    while (enet_host_service(c.host, &n, 0) > 0)
      if (n.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(n.packet);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
  const usage u = used(before, sample_threads(), mine);
  state.counters["cpu_share"] = u.seconds / wall;
  state.counters["wakeups_per_s"] = static_cast<double>(u.wakeups) / wall;
}
BENCHMARK(bare_IdleClientBlockingOnEvents)->MinTime(3.0)->UseRealTime();

using testsupport::bare_sound;
using testsupport::mixes_with_hrtf;

// The idle match beside the bare program with sound, in rounds of a second
// each (which goes first taking turns): the client's CPU share counts all
// its threads (the bare's and the server's left out), the bare's its own
// thread and its device's. Counters: each side's median share and wake-ups
// a second, the median of the rounds' ratios and of their differences
// (the client's share beyond the bare's), and whether each mixes with
// HRTF.
void BM_IdleMatchBesideBareSound(benchmark::State& state) {
  match& m = the_match();
  set_event_pacing(true);
  // The player's choice of 3-D sound for headphones, on by default, as
  // the game gives it to the listener at start; the other benchmarks keep
  // the device as it opened.
  const bool had_listener = listener != nullptr;
  if (!had_listener) listener = std::make_unique<Listener>();
  const int hrtf_before = listener->hrtf;
  listener->hrtf = 1;
  bare_client c(m.server);
  bare_sound bare;
  const int self = static_cast<int>(gettid());
  auto client_threads = [&bare](int tid, const thread_times& t) { return !bare.born.count(tid) && not_the_server(tid, t); };
  auto bare_threads = [&bare, self](int tid, const thread_times&) { return tid == self || bare.born.count(tid) != 0; };
  constexpr auto round = 1s;
  std::vector<double> client_wakeups, bare_wakeups;
  auto measure = [&](auto&& counted, std::vector<double>& wakeups, auto&& frame) {
    const auto before = sample_threads();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < round) frame();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto after = sample_threads();
    report_threads(&wakeups == &client_wakeups ? "idle round, the client" : "idle round, the bare", before, after, wall);
    const usage u = used(before, after, counted);
    wakeups.push_back(static_cast<double>(u.wakeups) / wall);
    return u.seconds / wall;
  };
  // Each round's two shares, in the order of the rounds: the client's
  // share beyond the bare's is the median of the rounds' differences.
  std::vector<double> client_shares, bare_shares;
  auto client_round = [&] {
    client_shares.push_back(measure(client_threads, client_wakeups, [] { kalvoraloop(); }));
    return client_shares.back();
  };
  auto bare_round = [&] {
    bare_shares.push_back(measure(bare_threads, bare_wakeups, [&c] { c.idle_frame(); }));
    return bare_shares.back();
  };
  testsupport::rounds_side_by_side(state, bare_round, client_round, "cpu_share", 1.0);
  std::vector<double> beyond;
  for (std::size_t i = 0; i < client_shares.size() && i < bare_shares.size(); ++i)
    beyond.push_back(client_shares[i] - bare_shares[i]);
  state.counters["beyond_share"] = median(beyond);
  state.counters["large_wakeups_per_s"] = median(client_wakeups);
  state.counters["small_wakeups_per_s"] = median(bare_wakeups);
  ALCcontext* ours = alcGetCurrentContext();
  state.counters["large_hrtf"] = mixes_with_hrtf(ours ? alcGetContextsDevice(ours) : nullptr) ? 1 : 0;
  state.counters["small_hrtf"] = mixes_with_hrtf(bare.device) ? 1 : 0;
  state.counters["bare_threads"] = static_cast<double>(bare.born.size() + 1);
  listener->hrtf = hrtf_before;
  if (!had_listener) listener.reset();
}
BENCHMARK(BM_IdleMatchBesideBareSound)->Iterations(21)->UseRealTime();

// Key to the wire: the bare program busy-polls SDL and sends at once.
void bare_KeyToRequestBusyLoop(benchmark::State& state) {
  match& m = the_match();
  bare_client c(m.server);
  std::vector<double> took;
  SDL_Event e;
  ENetEvent n;
  for (auto _ : state) {
    m.server.clear_packets();
    const auto start = std::chrono::steady_clock::now();
    testsupport::push_key(SDLK_ESCAPE);
    bool sent = false;
    while (true) {
      while (!sent && SDL_PollEvent(&e)) {
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) {
          enet_peer_send(c.peer, 0, enet_packet_create("outmotor", 8, ENET_PACKET_FLAG_RELIABLE));
          enet_host_flush(c.host);
          sent = true;
        }
      }
      while (enet_host_service(c.host, &n, 0) > 0)
        if (n.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(n.packet);
      if (sent && m.server.wait_for(0, "outmotor", 0ms)) break;
    }
    while (SDL_PollEvent(&e)) {
    }
    took.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.SetIterationTime(took.back());
  }
  latency_counters(state, took);
}
BENCHMARK(bare_KeyToRequestBusyLoop)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The client drains `messages` through its frame loop: seconds from the
// server's first send until the frames have taken the last one. Each
// frame's own seconds go to `frames`; the first frame starts once the
// server has the burst queued (this thread queues it, which is no frame's
// work).
double client_burst(match& m, const std::vector<std::pair<int, std::string>>& messages, std::vector<double>& frames) {
  g.p.destroy_all();
  const long long goal = match::received + static_cast<long long>(messages.size());
  const auto start = std::chrono::steady_clock::now();
  for (const auto& [channel, text] : messages) m.server.send(channel, text);
  const auto deadline = start + 60s;
  for (auto frame_start = std::chrono::steady_clock::now(); match::received < goal && frame_start < deadline;) {
    kalvoraloop();
    const auto frame_end = std::chrono::steady_clock::now();
    frames.push_back(std::chrono::duration<double>(frame_end - frame_start).count());
    frame_start = frame_end;
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (match::received < goal) throw std::runtime_error("the burst did not arrive");
  // The burst's sounds end here, outside the timing, so that the bare
  // receiver's turn does not share the machine with their mixing.
  g.p.destroy_all();
  return took;
}

// The bare receiver of a burst on a server of its own: the seconds until
// every message has been received and handed to `take` (channel, text).
template <class Take>
double bare_drain(testsupport::scripted_server& server, bare_client& c,
                  const std::vector<std::pair<int, std::string>>& messages, Take take) {
  const auto start = std::chrono::steady_clock::now();
  for (const auto& [channel, text] : messages) server.send(channel, text);
  size_t got = 0;
  ENetEvent n;
  const auto deadline = start + 60s;
  while (got < messages.size() && std::chrono::steady_clock::now() < deadline) {
    while (got < messages.size() && enet_host_service(c.host, &n, 1) > 0) {
      if (n.type == ENET_EVENT_TYPE_DISCONNECT) throw std::runtime_error("the bare receiver lost its server");
      if (n.type != ENET_EVENT_TYPE_RECEIVE) continue;
      take(n.channelID, std::string_view(reinterpret_cast<const char*>(n.packet->data), n.packet->dataLength));
      enet_packet_destroy(n.packet);
      ++got;
    }
  }
  if (got < messages.size())
    throw std::runtime_error("the bare burst did not arrive: " + std::to_string(got) + " of " + std::to_string(messages.size()));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The bare receiver of the text burst, appending each message to a file
// (as the client's speech log takes each text).
double bare_burst(testsupport::scripted_server& server, bare_client& c, std::FILE* out,
                  const std::vector<std::pair<int, std::string>>& messages) {
  return bare_drain(server, c, messages, [out](int, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
  });
}


// The bare receiver of the mixed burst, doing per message what the client
// does with it and no more: an update's fields parsed and the named
// player's place set in a table of the listed players; a sound's fields
// parsed, its buffer looked up by name and a source of the same bound as
// the client's (the oldest taken when all are busy) bound, placed and
// played on the client's own OpenAL context. Nothing is written.
struct bare_mixed {
  struct place {
    double x = 0, y = 0, z = 0;
    int facing = 0;
  };
  std::map<std::string, ALuint> buffers;
  std::map<std::string, place> players;
  std::vector<ALuint> sources;
  std::size_t next = 0;

  bare_mixed() {
    for (const char* name : {"shot", "step"}) {
      pool_item probe = g.p.play_3d(std::string(name) + ".ogg", 0, 0, 0, 1, 3, 0, 0, false);
      ALint buffer = 0;
      al.alGetSourcei(probe->handle->player.source, AL_BUFFER, &buffer);
      g.p.destroy_sound(probe);
      if (buffer == 0) throw std::runtime_error("bare receiver: no buffer for the burst's sounds");
      buffers[name] = static_cast<ALuint>(buffer);
    }
    for (int i = 0; i < listed_players; ++i) players["p" + std::to_string(i)];
    sources.resize(std::max<std::size_t>(g.p.max_one_shots_3d, 1));
    al.alGenSources(static_cast<ALsizei>(sources.size()), sources.data());
  }
  ~bare_mixed() {
    al.alSourceStopv(static_cast<ALsizei>(sources.size()), sources.data());
    al.alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
  }
  static std::vector<std::string_view> fields(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0; at <= text.size();) {
      const std::size_t blank = std::min(text.find(' ', at), text.size());
      out.push_back(text.substr(at, blank - at));
      at = blank + 1;
    }
    return out;
  }
  static double number(std::string_view text) {
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
  }
  void take(int channel, std::string_view text) {
    const auto f = fields(text);
    if (channel == 20 && f.size() >= 7) {
      auto it = players.find(std::string(f[4]));
      if (it != players.end()) it->second = {number(f[1]), number(f[2]), number(f[3]), static_cast<int>(number(f[6]))};
    } else if (channel == 3 && f.size() >= 6) {
      auto it = buffers.find(std::string(f[0]));
      if (it == buffers.end()) return;
      const ALuint source = sources[next];
      next = (next + 1) % sources.size();
      al.alSourceStop(source);
      al.alSourcei(source, AL_BUFFER, static_cast<ALint>(it->second));
      al.alSource3f(source, AL_POSITION, static_cast<float>(number(f[1])), static_cast<float>(number(f[2])),
                    static_cast<float>(number(f[3])));
      al.alSourcef(source, AL_GAIN, 1.0f);
      al.alSourcePlay(source);
    }
  }
  // The burst's sounds end with it, as the client's do.
  void quiet() { al.alSourceStopv(static_cast<ALsizei>(sources.size()), sources.data()); }
};

// The bare receiver of the mixed burst on a server of its own.
double bare_mixed_burst(testsupport::scripted_server& server, bare_client& c, bare_mixed& work,
                        const std::vector<std::pair<int, std::string>>& messages) {
  const double took = bare_drain(server, c, messages, [&work](int channel, std::string_view text) { work.take(channel, text); });
  work.quiet();
  return took;
}

// Each iteration is a round: the client drains the burst `per_round`
// times and the bare receiver (`bare`, given the bare server and client)
// as often, one side after the other (in turn first), so that a round
// lasts long enough that the machine's moment meets both sides alike. One
// unmeasured drain of each comes first: the first burst of a process pays
// for the pools and caches the rest find ready. The figures are medians
// of the rounds, and the ratio is the median of each round's ratio. The
// frames of all the client's drains give the frame-time p99 and the
// longest frame.
template <class Bare>
void run_bursts(benchmark::State& state, const std::vector<std::pair<int, std::string>>& messages, int per_round,
                Bare&& bare_run) {
  match& m = the_match();
  testsupport::scripted_server bare_server;
  bare_client c(bare_server);
  std::vector<double> client_s, bare_s, ratios, frames, warm_up;
  client_burst(m, messages, warm_up);
  bare_run(bare_server, c);
  auto client_round = [&] {
    double s = 0;
    for (int i = 0; i < per_round; ++i) s += client_burst(m, messages, frames);
    return s;
  };
  auto bare_round = [&] {
    double s = 0;
    for (int i = 0; i < per_round; ++i) s += bare_run(bare_server, c);
    return s;
  };
  bool client_first = true;
  for (auto _ : state) {
    double mine = 0, bare = 0;
    if (client_first) mine = client_round();
    bare = bare_round();
    if (!client_first) mine = client_round();
    client_first = !client_first;
    client_s.push_back(mine);
    bare_s.push_back(bare);
    ratios.push_back(bare / mine);
    state.SetIterationTime(mine);
  }
  g.p.destroy_all();
  const double n = static_cast<double>(messages.size()) * per_round;
  state.counters["per_s"] = n / median(client_s);
  state.counters["bare_per_s"] = n / median(bare_s);
  state.counters["ratio"] = median(ratios);
  state.counters["rounds"] = static_cast<double>(ratios.size());
  state.counters["bursts_per_round"] = per_round;
  state.counters["frame_p99_ms"] = percentile_us(frames, 99) / 1000;
  state.counters["frame_max_ms"] = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end()) * 1000;
}

// 5,000 texts on channel 0, each spoken (appended to the speech log).
void BM_BurstTexts(benchmark::State& state) {
  std::vector<std::pair<int, std::string>> texts;
  for (int i = 0; i < 5000; ++i) texts.emplace_back(0, "notice " + std::to_string(i));
  std::FILE* out = std::tmpfile();
  run_bursts(state, texts, 1, [&](testsupport::scripted_server& server, bare_client& c) { return bare_burst(server, c, out, texts); });
  std::fclose(out);
}
BENCHMARK(BM_BurstTexts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// 10,000 updates and positional sounds, five bursts a round: one drains in
// some 15 ms, too short a round for a shared machine to give both sides
// the same share of it. scripts/bench runs this alone in its process, so
// that no map or crowd left by an earlier benchmark weighs on the client.
constexpr int mixed_per_round = 5;
void BM_BurstMixed(benchmark::State& state) {
  const auto messages = mixed_messages();
  the_match();  // the pack whose buffers the bare plays
  bare_mixed work;
  run_bursts(state, messages, mixed_per_round,
             [&](testsupport::scripted_server& server, bare_client& c) { return bare_mixed_burst(server, c, work, messages); });
}
BENCHMARK(BM_BurstMixed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(41);

}  // namespace

BENCHMARK_MAIN();
