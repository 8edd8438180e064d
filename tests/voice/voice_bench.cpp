// Voice figures: the time from a microphone block to its samples waiting in
// the listener's queue on loopback (the server relaying at once), beside a
// bare packet's round trip through the same relay; and the CPU that Opus
// takes per stream for one 20 ms frame, beside a bare copy of the frame.
#include <benchmark/benchmark.h>
#include <opus/opus.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/world/player.h"
#include "game/netmsg/netloop.h"
#include "game/startup/voice_setup.h"
#include "game/voice/capture.h"
#include "globals/globals.h"
#include "tests/support/enet_server.h"
#include "tests/voice/voice_fixture.h"

using namespace std::chrono_literals;
using namespace voicetest;

namespace {

// A talking client and its own voice relayed back to it as another player's.
struct voice_loop {
  file_microphone microphone{tone(48000 * 60)};
  testsupport::scripted_server server;
  std::shared_ptr<player> ann;

  voice_loop() {
    build_globals();
    voice.pa = start_capture_library();
    make_voice_encoder();
    open_microphone();
    set_voice_encoder_rate();
    if (!voice.pstream) throw std::runtime_error("no microphone");
    server.on_receive([](testsupport::scripted_server& s, const testsupport::received_packet& p) {
      if (p.channel == 5) s.send(5, "ann " + p.data, false);
    });
    if (!g.n.setup_client(100, 100) || g.n.connect("127.0.0.1", server.port()) == 0)
      throw std::runtime_error("no client");
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (g.n.request().type != event_connect) {
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no connection");
      std::this_thread::sleep_for(1ms);
    }
    // Queued frames are looked at here; no playback thread takes them.
    ann = std::make_shared<player>(0, 0, 0, "main", "ann", 48000);
    g.players.push_back(ann);
  }
  // The frame thread's network pump until one frame is queued.
  void wait_queued() {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (true) {
      netloop(false, true);
      {
        std::lock_guard lock(ann->voice_lock);
        if (!ann->audio_buffer.empty()) {
          ann->audio_buffer.clear();
          return;
        }
      }
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("nothing queued");
    }
  }
};

voice_loop& the_loop() {
  static auto* loop = new voice_loop;
  return *loop;
}

// Switching voice on to the first frame queued: the capture pass (its 10 ms
// pause, the read, gain and encoding), the send, the relay, the reception.
void BM_MouthToQueue(benchmark::State& state) {
  voice_loop& loop = the_loop();
  for (auto _ : state) {
    g.recording = true;
    record_voice();
    loop.wait_queued();
    state.PauseTiming();
    g.recording = false;
    end_capture();
    std::this_thread::sleep_for(5ms);
    while (g.n.request().type != 0) {
    }
    std::lock_guard lock(loop.ann->voice_lock);
    loop.ann->audio_buffer.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MouthToQueue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// Baseline: a packet of a voice frame's size sent straight from this thread
// through the same relay into the same queue.
void BM_BarePacketToQueue(benchmark::State& state) {
  voice_loop& loop = the_loop();
  const std::string packet(80, 'x');
  for (auto _ : state) {
    g.n.send_unreliable(0, packet, 5);
    loop.wait_queued();
  }
}
BENCHMARK(BM_BarePacketToQueue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

const std::vector<short>& frame_pcm() {
  static const auto pcm = tone(960);
  return pcm;
}

void BM_OpusEncodeFrame(benchmark::State& state) {
  int err = 0;
  OpusEncoder* enc = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &err);
  opus_encoder_ctl(enc, OPUS_SET_BITRATE(32000));
  opus_encoder_ctl(enc, OPUS_SET_COMPLEXITY(0));
  unsigned char out[4000];
  for (auto _ : state) benchmark::DoNotOptimize(opus_encode(enc, frame_pcm().data(), 960, out, sizeof out));
  opus_encoder_destroy(enc);
}
BENCHMARK(BM_OpusEncodeFrame)->Unit(benchmark::kMicrosecond);

void BM_OpusDecodeFrame(benchmark::State& state) {
  const auto packets = encode(tone(48000));
  int err = 0;
  OpusDecoder* dec = opus_decoder_create(48000, 1, &err);
  short pcm[960];
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& p = packets[i++ % packets.size()];
    benchmark::DoNotOptimize(opus_decode(dec, reinterpret_cast<const unsigned char*>(p.data()),
                                         static_cast<opus_int32>(p.size()), pcm, 960, 0));
  }
  opus_decoder_destroy(dec);
}
BENCHMARK(BM_OpusDecodeFrame)->Unit(benchmark::kMicrosecond);

// Baseline: copying the frame's 1920 bytes.
void BM_BareFrameCopy(benchmark::State& state) {
  short out[960];
  for (auto _ : state) {
    std::copy(frame_pcm().begin(), frame_pcm().end(), out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareFrameCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
