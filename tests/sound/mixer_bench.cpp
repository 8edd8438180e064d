// How many real OpenAL sources this machine carries: a bare OpenAL Soft
// program (plain al* and alc* calls, none of the client's code) with HRTF
// on, at N looping 3-D sources around the listener.
//
// - BM_BareBatchStart/N: N sources made, bound to one looping buffer,
//   placed and played one after the other in one batch, on an output
//   device whose mixer thread runs as a sound card's does (OpenAL Soft's
//   null output here, which mixes in real time): the time of the batch,
//   given up after 3 s (counter "started": how many it got to).
// - BM_BareMixerPeriod/N: the mixer's own cost. A loopback device mixes
//   only when asked, so the time it takes to render one update period
//   (1024 frames at 48 kHz, 21.3 ms of sound) with N sources playing is
//   what the mixer thread of a card would spend on that period. Where it
//   takes longer than the period lasts, the card starves.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/bench_rounds.h"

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

// Makes, binds, places and plays `n` looping sources, each in turn, on a
// ring 2 to 20 units around the listener at the origin; stops starting
// more once `budget` seconds have gone by (each alSourcePlay waits for the
// mixer's lock, which a mixer that falls behind hardly lets go).
std::vector<ALuint> bare_start_batch(int n, ALuint buffer, double budget = 1e9) {
  std::vector<ALuint> sources;
  sources.reserve(static_cast<std::size_t>(n));
  const auto began = std::chrono::steady_clock::now();
  for (int i = 0; i < n && bare_seconds_since(began) < budget; ++i) {
    ALuint s = 0;
    alGenSources(1, &s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(s, AL_LOOPING, AL_TRUE);
    const double angle = 2.399963 * i;  // the golden angle: no two alike
    const double distance = 2 + (i % 19);
    alSource3f(s, AL_POSITION, static_cast<float>(distance * std::cos(angle)),
               static_cast<float>(distance * std::sin(angle)), 0.f);
    alSourcePlay(s);
    sources.push_back(s);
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

// The batch start, three times over on one device (each batch stopped and
// deleted before the next): the median, and how many of the N a batch
// started before giving up at 3 s (the fewest of the three).
constexpr double batch_budget_s = 3;

void BM_BareBatchStart(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  bare_device d(false);
  const ALuint buffer = bare_tone_buffer();
  std::vector<double> took;
  std::size_t fewest = static_cast<std::size_t>(n);
  for (auto _ : state) {
    const auto t = std::chrono::steady_clock::now();
    std::vector<ALuint> sources = bare_start_batch(n, buffer, batch_budget_s);
    took.push_back(bare_seconds_since(t));
    state.SetIterationTime(took.back());
    fewest = std::min(fewest, sources.size());
    ALint playing = 0;
    alGetSourcei(sources.back(), AL_SOURCE_STATE, &playing);
    if (alGetError() != AL_NO_ERROR || playing != AL_PLAYING) state.SkipWithError("the batch did not start");
    bare_stop_batch(sources);
  }
  alDeleteBuffers(1, &buffer);
  state.counters["start_ms"] = testsupport::median(took) * 1e3;
  state.counters["started"] = static_cast<double>(fewest);
  state.counters["hrtf"] = d.hrtf ? 1 : 0;
}

// Periods rendered with the N sources playing: the median time of one,
// beside the period's own length. Up to 40 periods, fewer once they have
// taken 3 s (at least 3), so that the largest N stays bounded.
void BM_BareMixerPeriod(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  bare_device d(true);
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(d.device, "alcRenderSamplesSOFT"));
  if (!render) {
    state.SkipWithError("no alcRenderSamplesSOFT");
    return;
  }
  const ALuint buffer = bare_tone_buffer();
  std::vector<ALuint> sources = bare_start_batch(n, buffer);
  if (alGetError() != AL_NO_ERROR) state.SkipWithError("the sources did not start");
  std::vector<float> out(2 * period_frames);
  render(d.device, out.data(), period_frames);  // the first period starts every source
  std::vector<double> took;
  for (auto _ : state) {
    const auto began = std::chrono::steady_clock::now();
    while (took.size() < 40 && (took.size() < 3 || bare_seconds_since(began) < 3)) {
      const auto t = std::chrono::steady_clock::now();
      render(d.device, out.data(), period_frames);
      took.push_back(bare_seconds_since(t));
    }
    state.SetIterationTime(bare_seconds_since(began));
  }
  bare_stop_batch(sources);
  alDeleteBuffers(1, &buffer);
  const double period_s = static_cast<double>(period_frames) / mix_rate;
  state.counters["render_ms"] = testsupport::median(took) * 1e3;
  state.counters["period_ms"] = period_s * 1e3;
  state.counters["share"] = testsupport::median(took) / period_s;
  state.counters["renders"] = static_cast<double>(took.size());
  state.counters["hrtf"] = d.hrtf ? 1 : 0;
}

void bare_sizes(benchmark::internal::Benchmark* b) {
  for (int n : {1, 100, 256, 512, 768, 1000, 1500, 2000, 3000, 4000, 6000, 10000}) b->Arg(n);
}

void bare_batch_sizes(benchmark::internal::Benchmark* b) {
  for (int n : {1, 100, 256, 512, 1000, 1500, 3000, 10000}) b->Arg(n);
}

BENCHMARK(BM_BareBatchStart)->Apply(bare_batch_sizes)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMixerPeriod)->Apply(bare_sizes)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // No sound card needed: OpenAL Soft's null output mixes as a real one
  // would, in real time.
  setenv("ALSOFT_DRIVERS", "null", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
