/*
 * Gives voice tests players with real OpenAL sources and Opus decoders, sound to feed them and
 * ways to observe the result. A test opens the loopback device before adding players, since their
 * sources and buffers need a current context. Packets from encode() go through the player's queues
 * to playback, and render() then measures what is heard. Queues and handles are touched under the
 * stream's own lock, because the playback thread works on them too.
 */
#include "tests/voice/voice_fixture.h"

#include <opus/opus.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/sound/audio.h"
#include "engine/sound/oal.h"
#include "engine/world/player.h"
#include "game/voice/batch_playback.h"
#include "game/voice/playback_thread.h"
#include "game/voice/voice_stream.h"
#include "globals/globals.h"
#include "tests/support/sound_fixture.h"

namespace voicetest {

void open_loopback() {
  build_globals();
  if (!open_audio_loopback(48000)) throw std::runtime_error("no loopback device");
}

// The mix is interleaved stereo, so 480 frames fill 960 floats and the mean runs over both
// channels. `frames` must be above zero, or the mean divides by zero.
double render(int frames) {
  std::vector<float> buf(static_cast<std::size_t>(frames) * 2);
  if (!render_audio(buf.data(), frames)) throw std::runtime_error("no loopback device");
  double sum = 0;
  for (float v : buf) sum += double(v) * v;
  return std::sqrt(sum / buf.size());
}

namespace {
void make_stream(const voice_stream& s, int samplerate) {
  std::lock_guard lock(s.lock);
  ALuint buf = 0, src = 0;
  al.alGenBuffers(1, &buf);
  al.alGenSources(1, &src);
  al.alSourcef(src, AL_GAIN, 1.0f);
  al.alSourcei(src, AL_DIRECT_CHANNELS_SOFT, 1);
  al.alSourcei(src, AL_BUFFER, static_cast<ALint>(buf));
  s.buf = buf;
  s.src = src;
  s.decoder = make_voice_decoder(samplerate);
}

void free_stream(const voice_stream& s) {
  std::lock_guard lock(s.lock);
  // OpenAL refuses to delete a buffer still attached to a source, so the source is stopped,
  // detached and deleted first. Resetting both handles makes a second call do nothing.
  if (s.src) {
    al.alSourceStop(*s.src);
    al.alSourcei(*s.src, AL_BUFFER, 0);
    al.alDeleteSources(1, &*s.src);
    s.src.reset();
  }
  if (s.buf) {
    al.alDeleteBuffers(1, &*s.buf);
    s.buf.reset();
  }
}
}  // namespace

std::shared_ptr<player> add_player(const std::string& name, int samplerate) {
  auto p = std::make_shared<player>(0, 0, 0, "main", name, samplerate);
  make_stream(chat_stream(*p), samplerate);
  make_stream(community_stream(*p), samplerate);
  return p;
}

void remove_player(const std::shared_ptr<player>& p) {
  p->stop_voice();
  free_stream(chat_stream(*p));
  free_stream(community_stream(*p));
}

// `amplitude` must stay within 32767 to fit a short.
std::vector<short> tone(int frames, int rate, double frequency, double amplitude) {
  std::vector<short> pcm(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i)
    pcm[i] = static_cast<short>(amplitude * std::sin(2 * M_PI * frequency * i / rate));
  return pcm;
}

std::vector<std::string> encode(const std::vector<short>& pcm) {
  int err = 0;
  OpusEncoder* enc = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &err);
  if (!enc) throw std::runtime_error("no encoder");
  std::vector<std::string> packets;
  unsigned char out[4000];
  // Only whole frames are encoded: 2000 samples give two packets and the last 80 are left out.
  for (std::size_t at = 0; at + 960 <= pcm.size(); at += 960) {
    const int n = opus_encode(enc, pcm.data() + at, 960, out, sizeof out);
    if (n < 0) throw std::runtime_error("encode failed");
    packets.emplace_back(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
  }
  opus_encoder_destroy(enc);
  return packets;
}

std::vector<std::string> queued(player& p) {
  std::lock_guard lock(p.voice_lock);
  return {p.audio_buffer.begin(), p.audio_buffer.end()};
}

std::vector<std::string> queued2(player& p) {
  std::lock_guard lock(p.voice_lock2);
  return {p.audio_buffer2.begin(), p.audio_buffer2.end()};
}

bool source_playing(player& p) {
  std::lock_guard lock(p.voice_lock);
  // Zero is no OpenAL source state, so a player without a source counts as not playing.
  ALint state = 0;
  if (p.alsrc) al.alGetSourcei(*p.alsrc, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the clock, so even a zero limit checks it once.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

file_microphone::file_microphone(const std::vector<short>& pcm) : dir_("kalvora-mic") {
  const std::string path = testsupport::write_file_microphone(dir_.path(), pcm);
  // ALSA reads this variable when it loads its configuration, hence the need to exist before the
  // capture library starts.
  setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
}

file_microphone::~file_microphone() { unsetenv("ALSA_CONFIG_PATH"); }

}  // namespace voicetest
