// Costs of the sound pool's hot calls: starting a 3-D sound whose name is
// already decoded (beside a bare OpenAL start in the same run), and moving
// the listener with many sounds playing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/sound/audio.h"
#include "engine/sound/oal.h"
#include "engine/sound/sound_pool.h"
#include "tests/sound/sound_helpers.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/bench_rounds.h"
#include "tests/support/null_audio_bench_main.h"

namespace {

void open_pack_once() {
  static testsupport::temp_dir* dir = [] {
    auto* d = new testsupport::temp_dir("kalvora-bench");
    soundtest::make_open_pack(d->path(), {"step.ogg", "loop.ogg"}, 1.0);
    return d;
  }();
  (void)dir;
}

using testsupport::median;

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Starts of a decoded 3-D sound while N others play (128, and 8 as in a
// quiet moment of a match), measured beside two
// bare OpenAL starts of the same buffer in the same run: a new source bound,
// placed and played, and alSourcePlay alone on a source made, bound and
// placed beforehand.
//
// The three run in small rounds, one after the other in a turning order,
// on the same N live sources; each round is undone outside the timing
// (the pool's sounds destroyed, the new bare sources stopped and deleted,
// the bare play's sources stopped). OpenAL Soft's mixer thread holds the
// device lock while it mixes the live sources, and every alSourcePlay waits
// for that lock: a round that meets a mixing pass, or a moment the machine
// gives to another program, costs several times a quiet one. Those rounds
// are rare and fall on either side alike, so the figures are medians and
// each ratio is the median of the ratios of rounds run side by side, which
// stays put from run to run where separate averages of each side did not.
void BM_play_3d_cached(benchmark::State& state) {
  open_pack_once();
  SoundPool p;
  const int alive = static_cast<int>(state.range(0));
  for (int i = 0; i < alive; ++i) p.play_3d("loop.ogg", 0, 0, 0, i % 16, i / 16, 0, 0, true);
  // The buffer the pool plays for the name, held by the sound cache.
  ALint buffer = 0;
  {
    pool_item probe = p.play_3d("step.ogg", 0, 0, 0, 1, 3, 0, 0, false);
    al.alGetSourcei(probe->handle->player.source, AL_BUFFER, &buffer);
    p.destroy_sound(probe);
  }
  if (static_cast<int>(p.items.size()) != alive || buffer == 0) state.SkipWithError("sounds not started");

  constexpr int per_round = 16;
  std::vector<pool_item> started;
  started.reserve(per_round);
  std::vector<ALuint> made(per_round), ready(per_round);
  for (ALuint& source : ready) {
    al.alGenSources(1, &source);
    al.alSourcei(source, AL_BUFFER, buffer);
    al.alSource3f(source, AL_POSITION, 1, 3, 0);
  }

  double x = 0;
  auto pool_round = [&] {
    const auto t = std::chrono::steady_clock::now();
    for (int i = 0; i < per_round; ++i) {
      started.push_back(p.play_3d("step.ogg", 0, 0, 0, x, 3, 0, 0.5, false));
      x += 0.25;
    }
    return seconds_since(t);
  };
  auto bare_round = [&] {
    const auto t = std::chrono::steady_clock::now();
    for (ALuint& source : made) {
      al.alGenSources(1, &source);
      al.alSourcei(source, AL_BUFFER, buffer);
      al.alSource3f(source, AL_POSITION, static_cast<float>(x), 3, 0);
      al.alSourcePlay(source);
      x += 0.25;
    }
    return seconds_since(t);
  };
  auto play_round = [&] {
    const auto t = std::chrono::steady_clock::now();
    for (ALuint source : ready) al.alSourcePlay(source);
    return seconds_since(t);
  };

  std::vector<double> pool_s, bare_s, play_s, ratios, play_ratios;
  int turn = 0;
  for (auto _ : state) {
    double mine = 0, bare = 0, play = 0;
    for (int k = 0; k < 3; ++k) {
      switch ((turn + k) % 3) {
        case 0: mine = pool_round(); break;
        case 1: bare = bare_round(); break;
        default: play = play_round(); break;
      }
    }
    turn = (turn + 1) % 3;
    state.SetIterationTime(mine);
    pool_s.push_back(mine);
    bare_s.push_back(bare);
    play_s.push_back(play);
    ratios.push_back(mine / bare);
    play_ratios.push_back(mine / play);

    // The undo: each side as its owner would end a sound.
    for (const auto& item : started) p.destroy_sound(item);
    started.clear();
    for (ALuint& source : made) {
      al.alSourceStop(source);
      al.alSourcei(source, AL_BUFFER, 0);
      al.alDeleteSources(1, &source);
    }
    for (ALuint source : ready) al.alSourceStop(source);
  }
  for (ALuint& source : ready) {
    al.alSourcei(source, AL_BUFFER, 0);
    al.alDeleteSources(1, &source);
  }
  constexpr double us = 1e6 / per_round;
  state.counters["start_us"] = median(pool_s) * us;
  state.counters["bare_us"] = median(bare_s) * us;
  state.counters["play_us"] = median(play_s) * us;
  state.counters["ratio"] = median(ratios);
  state.counters["play_ratio"] = median(play_ratios);
  state.SetItemsProcessed(state.iterations() * per_round);
}
BENCHMARK(BM_play_3d_cached)->ArgName("alive")->Arg(128)->Arg(8)->UseManualTime()->Iterations(3000);

void BM_update_listener_3d(benchmark::State& state) {
  open_pack_once();
  SoundPool p;
  const int sources = static_cast<int>(state.range(0));
  for (int i = 0; i < sources; ++i) p.play_3d("loop.ogg", 0, 0, 0, i % 20, i / 20, 0, 0, true);
  if (static_cast<int>(p.items.size()) != sources) state.SkipWithError("sources not started");
  double facing = 0;
  for (auto _ : state) {
    p.update_listener_3d(1, 2, 0, calculate_theta(facing));
    facing = facing >= 359 ? 0 : facing + 1;
  }
  state.counters["sources"] = static_cast<double>(p.items.size());
}
BENCHMARK(BM_update_listener_3d)->Arg(200);

}  // namespace

KALVORA_NULL_AUDIO_BENCHMARK_MAIN()
