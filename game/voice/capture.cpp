#include "game/voice/capture.h"

#include <opus/opus.h>
#include <portaudio.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>

#include "game/startup/voice_setup.h"
#include "game/voice/gain.h"
#include "globals/globals.h"
#include "net/protocol.h"

namespace {

// The newest capture thread; each thread holds the one before it and waits
// for it to end before its first read. Never destroyed: a joinable thread
// must not meet a destructor at exit.
struct capture_chain {
  std::mutex lock;
  std::thread newest;
  std::atomic<std::uint64_t> generation{0};
};
capture_chain& chain() {
  static auto* c = new capture_chain;
  return *c;
}

// Every read a capture thread has tried, for whoever needs to know that a
// thread has been round its loop.
std::atomic<std::uint64_t> reads_tried{0};

// One frame from the microphone. A failed read (no stream, a closed or
// lost device) only drops this frame. An overrun still delivers the frame
// read, which is kept.
bool read_microphone(std::int16_t* samples) {
  if (!voice.pstream) return false;
  const PaError err = Pa_ReadStream(voice.pstream, samples, CHUNK_SIZE);
  return err == paNoError || err == paInputOverflowed;
}

void capture(std::atomic<bool>& flag, int channel, std::uint64_t generation) {
  std::array<std::int16_t, CHUNK_SIZE> samples{};
  std::array<unsigned char, 4000> packet{};  // far above any packet of 20 ms
  while (flag && chain().generation == generation) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool read = read_microphone(samples.data());
    reads_tried.fetch_add(1, std::memory_order_release);
    if (!read) continue;
    amplify_samples(samples.data(), samples.data(), samples.size(), g.volumeg / 100.0);
    const int length =
        opus_encode(voice.opus_encoder, samples.data(), CHUNK_SIZE, packet.data(), packet.size());
    if (length < 0) throw std::runtime_error(std::string("encoding: ") + opus_strerror(length));
    const std::string_view bytes(reinterpret_cast<const char*>(packet.data()), static_cast<std::size_t>(length));
    if (!g.n.send_unreliable(0, bytes, channel)) throw std::runtime_error("not sent");
  }
}

// A failure ends this capture thread only; the flag keeps its value until
// the player switches voice off and on again.
//
// The new thread is made before the one before it is handed over: a thread
// that cannot start leaves the running one in place (and running), since
// a joinable thread must never be destroyed.
void start_capture(std::atomic<bool>& flag, int channel) {
  capture_chain& c = chain();
  std::lock_guard lock(c.lock);
  const std::uint64_t generation = c.generation + 1;
  auto before = std::make_shared<std::promise<std::thread>>();
  auto waiting = std::make_shared<std::future<std::thread>>(before->get_future());
  std::thread started;
  try {
    started = capture_thread_starter()([waiting, &flag, channel, generation] {
      std::thread previous = waiting->get();
      if (previous.joinable()) previous.join();
      try {
        capture(flag, channel, generation);
      } catch (const std::exception& e) {
        std::cerr << "voice capture ended: " << e.what() << "\n";
      } catch (...) {
        std::cerr << "voice capture ended\n";
      }
    });
  } catch (const std::system_error& e) {
    std::cerr << "voice capture could not start: " << e.what() << "\n";
    return;
  }
  c.generation = generation;
  before->set_value(std::move(c.newest));
  c.newest = std::move(started);
}

}  // namespace

std::function<std::thread(std::function<void()>)>& capture_thread_starter() {
  static std::function<std::thread(std::function<void()>)> start = [](std::function<void()> body) {
    return std::thread(std::move(body));
  };
  return start;
}

std::uint64_t capture_reads_tried() { return reads_tried.load(std::memory_order_acquire); }

void record_voice() { start_capture(g.recording, CHANNEL_VOICE); }
void record_voice2() { start_capture(g.recording2, CHANNEL_COMMUNITY_VOICE); }

void end_capture() {
  capture_chain& c = chain();
  std::thread newest;
  {
    std::lock_guard lock(c.lock);
    ++c.generation;
    newest = std::move(c.newest);
  }
  if (newest.joinable()) newest.join();
}
