// How many real OpenAL sources this machine carries: a bare OpenAL Soft
// program (plain al* and alc* calls, none of the client's code) with HRTF
// on, at N looping 3-D sources around the listener.
//
// - BM_BareBatchStart/N: N sources made, bound to one looping buffer,
//   placed and played one after the other in one batch, on an output
//   device whose mixer thread runs as a sound card's does (OpenAL Soft's
//   null output here, which mixes in real time): the time of the batch,
//   cut off after 3 s (counter "started": how many it got to).
// - BM_BareMixerPeriods: the mixer's own cost at each N. A loopback device mixes
//   only when asked, so the time it takes to render one update period
//   (1024 frames at 48 kHz, 21.3 ms of sound) with N sources playing is
//   what the mixer thread of a card would spend on that period. Where it
//   takes longer than the period lasts, the card starves.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/bench_rounds.h"
#include "tests/support/null_audio_bench_main.h"

namespace {

constexpr int mix_rate = 48000;
constexpr int period_frames = 1024;
// Enough mono sources for the largest batch; the library's own default is
// 256.
constexpr int most_sources = 20000;

double bare_seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// One second of a 16-bit mono tone, looped by every source.
ALuint bare_tone_buffer() {
  std::vector<short> pcm(mix_rate);
  for (std::size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<short>(6000 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / mix_rate));
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(short)), mix_rate);
  return buffer;
}

// The `i`th source's place: rings 2 to 20 units around the listener at
// the origin, each turned by the golden angle from the one before.
std::pair<float, float> bare_ring_place(int i) {
  const double angle = 2.399963 * i;
  const double distance = 2 + (i % 19);
  return {static_cast<float>(distance * std::cos(angle)), static_cast<float>(distance * std::sin(angle))};
}

// Makes, binds, places and plays `n` looping sources, each in turn;
// `every_64` is told the count after each 64th.
template <class Progress>
std::vector<ALuint> bare_start_batch(int n, ALuint buffer, Progress every_64) {
  std::vector<ALuint> sources(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    ALuint& s = sources[static_cast<std::size_t>(i)];
    alGenSources(1, &s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(s, AL_LOOPING, AL_TRUE);
    const auto [x, y] = bare_ring_place(i);
    alSource3f(s, AL_POSITION, x, y, 0.f);
    alSourcePlay(s);
    if ((i & 63) == 63) every_64(i + 1);
  }
  return sources;
}

void bare_stop_batch(std::vector<ALuint>& sources) {
  if (sources.empty()) return;
  alSourceStopv(static_cast<ALsizei>(sources.size()), sources.data());
  alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
  sources.clear();
}

// A device with its context made current, HRTF asked for, room for
// `most_sources` mono sources; closed when it goes.
struct bare_device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool hrtf = false;

  explicit bare_device(bool loopback) {
    std::vector<ALCint> attributes;
    if (loopback) {
      auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
      if (!open) throw std::runtime_error("no loopback device in this OpenAL");
      device = open(nullptr);
      attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                    ALC_FREQUENCY, mix_rate};
    } else {
      device = alcOpenDevice(nullptr);
      attributes = {ALC_FREQUENCY, mix_rate};
    }
    if (!device) throw std::runtime_error("no OpenAL device");
    attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_TRUE, ALC_MONO_SOURCES, most_sources, 0});
    context = alcCreateContext(device, attributes.data());
    if (!context || !alcMakeContextCurrent(context)) throw std::runtime_error("no OpenAL context");
    ALCint status = 0;
    alcGetIntegerv(device, ALC_HRTF_STATUS_SOFT, 1, &status);
    hrtf = status == ALC_HRTF_ENABLED_SOFT;
    alListener3f(AL_POSITION, 0, 0, 0);
  }
  ~bare_device() {
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
  }
  bare_device(const bare_device&) = delete;
  bare_device& operator=(const bare_device&) = delete;
};

// The batch start, each of three in a child process of its own with a
// fresh device: a mixer that has fallen behind holds its lock nearly all
// the time, and an alSourcePlay waiting for it may not return for minutes,
// so the child tells its progress through a pipe (every 64 sources, and
// at the end) and is killed once it has taken 3 s. Counters: the median
// time of a batch (3 s for one cut off), and how many sources the slowest
// batch got to.
constexpr double batch_budget_s = 3;

struct batch_progress {
  int started = 0;
  double seconds = 0;
  int hrtf = 0;
  int done = 0;
};

[[noreturn]] void bare_batch_child(int n, int out) {
  bare_device d(false);
  const ALuint buffer = bare_tone_buffer();
  batch_progress p;
  p.hrtf = d.hrtf ? 1 : 0;
  const auto t = std::chrono::steady_clock::now();
  const std::vector<ALuint> sources = bare_start_batch(n, buffer, [&](int started) {
    p.started = started;
    p.seconds = bare_seconds_since(t);
    if (write(out, &p, sizeof p) != sizeof p) _exit(1);
  });
  p.seconds = bare_seconds_since(t);
  p.started = n;
  ALint playing = 0;
  alGetSourcei(sources.back(), AL_SOURCE_STATE, &playing);
  p.done = alGetError() == AL_NO_ERROR && playing == AL_PLAYING ? 1 : -1;
  if (write(out, &p, sizeof p) != sizeof p) _exit(1);
  _exit(0);
}

// One batch in a child; the last progress it told.
batch_progress bare_batch_in_child(int n) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("no pipe");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("no fork");
  if (child == 0) {
    close(fds[0]);
    bare_batch_child(n, fds[1]);
  }
  close(fds[1]);
  batch_progress last;
  const auto began = std::chrono::steady_clock::now();
  // The child's device opening is not the batch: the budget counts from
  // its first word, or from the start when it never says one.
  double budget_end = 30;
  bool heard = false;
  while (last.done == 0) {
    const double left = budget_end - bare_seconds_since(began);
    if (left <= 0) break;
    pollfd pfd{fds[0], POLLIN, 0};
    if (poll(&pfd, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    batch_progress p;
    if (read(fds[0], &p, sizeof p) != sizeof p) break;
    if (!heard) {
      heard = true;
      budget_end = bare_seconds_since(began) - p.seconds + batch_budget_s;
    }
    last = p;
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(fds[0]);
  if (last.done == 0) last.seconds = batch_budget_s;
  return last;
}

void BM_BareBatchStart(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> took;
  int fewest = n, hrtf = 1;
  for (auto _ : state) {
    const batch_progress p = bare_batch_in_child(n);
    if (p.done < 0) state.SkipWithError("the batch did not start");
    took.push_back(p.seconds);
    state.SetIterationTime(p.seconds);
    fewest = std::min(fewest, p.done > 0 ? n : p.started);
    hrtf = std::min(hrtf, p.hrtf);
  }
  state.counters["start_ms"] = testsupport::median(took) * 1e3;
  state.counters["started"] = fewest;
  state.counters["hrtf"] = hrtf;
}

// One loopback device for each N, each with its N sources playing, all
// at once; then rounds, each rendering one period on every device in a
// turning order, so that a change in the machine's speed (another
// program, the clock rate) meets every N alike. Counters per N: the
// median time of a period ("render_ms_N"), that time as a share of the
// period's length ("share_N") and the sources playing ("playing_N"). Up
// to 40 rounds, fewer once they have taken 15 s.
constexpr int mixer_sizes[] = {1, 100, 256, 512, 768, 1000, 1500, 2000, 3000, 4000, 6000, 10000};

struct bare_mix {
  std::unique_ptr<bare_device> device;
  ALuint buffer = 0;
  std::vector<ALuint> sources;
  std::vector<double> took;
  int playing = 0;
};

void BM_BareMixerPeriods(benchmark::State& state) {
  std::vector<float> out(2 * period_frames);
  std::vector<bare_mix> mixes;
  LPALCRENDERSAMPLESSOFT render = nullptr;
  for (int n : mixer_sizes) {
    bare_mix& m = mixes.emplace_back();
    m.device = std::make_unique<bare_device>(true);
    render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(m.device->device, "alcRenderSamplesSOFT"));
    if (!render) {
      state.SkipWithError("no alcRenderSamplesSOFT");
      return;
    }
    m.buffer = bare_tone_buffer();
    m.sources = bare_start_batch(n, m.buffer, [](int) {});
    if (alGetError() != AL_NO_ERROR) state.SkipWithError("the sources did not start");
    render(m.device->device, out.data(), period_frames);  // the first period starts every source
    for (ALuint source : m.sources) {
      ALint now = 0;
      alGetSourcei(source, AL_SOURCE_STATE, &now);
      m.playing += now == AL_PLAYING ? 1 : 0;
    }
  }
  std::size_t turn = 0;
  for (auto _ : state) {
    const auto began = std::chrono::steady_clock::now();
    for (int round = 0; round < 40 && (round < 3 || bare_seconds_since(began) < 15); ++round, ++turn) {
      for (std::size_t k = 0; k < mixes.size(); ++k) {
        bare_mix& m = mixes[(turn + k) % mixes.size()];
        const auto t = std::chrono::steady_clock::now();
        render(m.device->device, out.data(), period_frames);
        m.took.push_back(bare_seconds_since(t));
      }
    }
    state.SetIterationTime(bare_seconds_since(began));
  }
  const double period_s = static_cast<double>(period_frames) / mix_rate;
  bool hrtf = true;
  for (std::size_t i = 0; i < mixes.size(); ++i) {
    bare_mix& m = mixes[i];
    const std::string n = std::to_string(mixer_sizes[i]);
    state.counters["render_ms_" + n] = testsupport::median(m.took) * 1e3;
    state.counters["share_" + n] = testsupport::median(m.took) / period_s;
    state.counters["playing_" + n] = m.playing;
    hrtf = hrtf && m.device->hrtf;
    alcMakeContextCurrent(m.device->context);
    bare_stop_batch(m.sources);
    alDeleteBuffers(1, &m.buffer);
  }
  state.counters["period_ms"] = period_s * 1e3;
  state.counters["rounds"] = static_cast<double>(mixes.front().took.size());
  state.counters["hrtf"] = hrtf ? 1 : 0;
}

void bare_batch_sizes(benchmark::internal::Benchmark* b) {
  for (int n : {1, 100, 256, 512, 1000, 1500, 3000, 10000}) b->Arg(n);
}

BENCHMARK(BM_BareBatchStart)->Apply(bare_batch_sizes)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMixerPeriods)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

KALVORA_NULL_AUDIO_BENCHMARK_MAIN()
