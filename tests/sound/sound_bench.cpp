// Costs of the sound pool's hot calls: starting a 3-D sound whose name is
// already decoded (beside a bare OpenAL start in the same run), and moving
// the listener with many sounds playing.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/sound/audio.h"
#include "engine/sound/oal.h"
#include "engine/sound/sound_pool.h"
#include "tests/sound/sound_helpers.h"
#include "tests/support/temp_dirs.h"

namespace {

void open_pack_once() {
  static testsupport::temp_dir* dir = [] {
    auto* d = new testsupport::temp_dir("kalvora-bench");
    soundtest::make_open_pack(d->path(), {"step.ogg", "loop.ogg"}, 1.0);
    return d;
  }();
  (void)dir;
}

// Starts of a decoded 3-D sound while 128 others play; each round of 64
// starts is undone outside the timing so 128 stay alive throughout.
void BM_play_3d_cached(benchmark::State& state) {
  open_pack_once();
  SoundPool p;
  for (int i = 0; i < 128; ++i) p.play_3d("loop.ogg", 0, 0, 0, i % 16, i / 16, 0, 0, true);
  std::vector<pool_item> round;
  double x = 0;
  for (auto _ : state) {
    for (int i = 0; i < 64; ++i) {
      round.push_back(p.play_3d("step.ogg", 0, 0, 0, x, 3, 0, 0.5, false));
      x += 0.25;
    }
    state.PauseTiming();
    for (const auto& item : round) p.destroy_sound(item);
    round.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_play_3d_cached)->MinTime(2.0);

// The bare start: a new source, its buffer bound, placed and played, with
// 128 others playing; OpenAL alone.
void bare_new_source_bind_position_play(benchmark::State& state) {
  open_pack_once();
  SoundPool p;
  for (int i = 0; i < 128; ++i) p.play_3d("loop.ogg", 0, 0, 0, i % 16, i / 16, 0, 0, true);
  ALuint buffer = 0;
  al.alGenBuffers(1, &buffer);
  std::vector<short> tone(22050);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<short>((i % 100) * 300 - 15000);
  al.alBufferData(buffer, AL_FORMAT_MONO16, tone.data(), static_cast<ALsizei>(tone.size() * sizeof(short)), 44100);
  std::vector<ALuint> round(64);
  float x = 0;
  for (auto _ : state) {
    for (ALuint& source : round) {
      al.alGenSources(1, &source);
      al.alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
      al.alSource3f(source, AL_POSITION, x, 3, 0);
      al.alSourcePlay(source);
      x += 0.25f;
    }
    state.PauseTiming();
    for (ALuint& source : round) {
      al.alSourceStop(source);
      al.alDeleteSources(1, &source);
    }
    state.ResumeTiming();
  }
  al.alDeleteBuffers(1, &buffer);
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(bare_new_source_bind_position_play)->MinTime(2.0);

// The barest start of all: alSourcePlay again on a source that already
// holds the same buffer and stands in place, with 128 others playing.
void bare_play_same_buffer(benchmark::State& state) {
  open_pack_once();
  SoundPool p;
  for (int i = 0; i < 128; ++i) p.play_3d("loop.ogg", 0, 0, 0, i % 16, i / 16, 0, 0, true);
  pool_item step = p.play_3d("step.ogg", 0, 0, 0, 1, 3, 0, 0, false);
  const ALuint source = step->handle->player.source;
  for (auto _ : state) {
    for (int i = 0; i < 64; ++i) al.alSourcePlay(source);
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(bare_play_same_buffer)->MinTime(2.0);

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

int main(int argc, char** argv) {
  // No sound card needed: OpenAL Soft's null output mixes as a real one would.
  setenv("ALSOFT_DRIVERS", "null", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
