#include "game/startup/voice_setup.h"

#include <cfenv>
#include <cmath>
#include <future>
#include <iostream>
#include <stdexcept>

#include "engine/sound/quiet_probing.h"
#include "engine/speech/speech.h"
#include "globals/globals.h"

voice_capture voice;

std::shared_ptr<void> start_capture_library() {
  PaError err = paNoError;
  {
    // Its probing of every sound server and device is no news to the player.
    quiet_audio_probing quiet;
    err = Pa_Initialize();
  }
  if (err != paNoError) throw std::runtime_error(std::string("audio capture: ") + Pa_GetErrorText(err));
  // The instance has no object of its own: its life is the library's.
  static int instance_tag = 0;
  return std::shared_ptr<void>(&instance_tag, [](void*) { Pa_Terminate(); });
}

namespace {

// Waited for at exit too, should the game end before it was needed.
std::future<std::shared_ptr<void>> pending_library;

}  // namespace

void start_capture_library_in_background() {
  // A set-up still pending is taken first: dropping its result here would
  // shut the library down while the new set-up starts it on another thread.
  wait_for_capture_library();
  pending_library = std::async(std::launch::async, start_capture_library);
}

void wait_for_capture_library() {
  if (!pending_library.valid()) return;
  voice.pa = pending_library.get();
  g.pa = voice.pa;
}

int frames_per_buffer(int samplerate) {
  const int old_mode = std::fegetround();
  std::fesetround(FE_TONEAREST);  // ties to even
  const double frames = std::nearbyint(samplerate / 1000.0 * 20);
  std::fesetround(old_mode);
  return static_cast<int>(frames);
}

int voice_samplerate() { return voice.samplerate != 0 ? voice.samplerate : g.samplerate.load(); }

std::string refused_samplerate_notice(int rate) {
  return "Voice chat cannot use the sample rate " + std::to_string(rate) + ", so it uses 48000.";
}

void make_voice_encoder() {
  int rate = voice_samplerate();
  int err = OPUS_OK;
  OpusEncoder* encoder = opus_encoder_create(rate, CHANNELS, OPUS_APPLICATION_VOIP, &err);
  if (!encoder || err != OPUS_OK) {
    std::cerr << "voice: sample rate " << rate << " refused (" << opus_strerror(err) << "), using 48000\n";
    // The encoder takes 8000, 12000, 16000, 24000 and 48000 only; a stored
    // 44100 is replaced, and saved so, only after the player heard it.
    speak(refused_samplerate_notice(rate));
    rate = 48000;
    g.samplerate = rate;
    encoder = opus_encoder_create(rate, CHANNELS, OPUS_APPLICATION_VOIP, &err);
    if (!encoder || err != OPUS_OK)
      throw std::runtime_error(std::string("voice encoder: ") + opus_strerror(err));
  }
  voice.samplerate = rate;
  if (voice.opus_encoder) opus_encoder_destroy(voice.opus_encoder);
  voice.opus_encoder = encoder;
}

void set_voice_encoder_rate() {
  // A stored rate the encoder refuses (a hand-edited or damaged setting)
  // must not stop every start: the usual rate is used instead.
  constexpr int usual_bitrate = 32000;
  if (opus_encoder_ctl(voice.opus_encoder, OPUS_SET_BITRATE(g.bitrate)) != OPUS_OK) {
    std::cerr << "voice: bit rate " << g.bitrate << " refused, using " << usual_bitrate << "\n";
    g.bitrate = usual_bitrate;
    if (opus_encoder_ctl(voice.opus_encoder, OPUS_SET_BITRATE(g.bitrate)) != OPUS_OK)
      throw std::runtime_error("voice encoder: bit rate " + std::to_string(g.bitrate) + " refused");
  }
  if (opus_encoder_ctl(voice.opus_encoder, OPUS_SET_COMPLEXITY(0)) != OPUS_OK)
    throw std::runtime_error("voice encoder: complexity refused");
}

void open_microphone() {
  voice.pstream = nullptr;
  PaDeviceIndex device = g.inputdevice;
  const PaDeviceInfo* info = device >= 0 && device < Pa_GetDeviceCount() ? Pa_GetDeviceInfo(device) : nullptr;
  // Index 0, the setting's start value, is often an output-only device on
  // this platform; a player who never chose a microphone gets the default
  // one. A device the player chose is used as it is, or not at all.
  if (device == 0 && (!info || info->maxInputChannels < 1)) {
    device = Pa_GetDefaultInputDevice();
    info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
  }
  if (!info) return;
  PaStreamParameters input{};
  input.device = device;
  input.channelCount = CHANNELS;
  input.sampleFormat = FORMAT;
  input.suggestedLatency = info->defaultLowInputLatency;
  PaStream* stream = nullptr;
  const int rate = voice_samplerate();
  if (Pa_OpenStream(&stream, &input, nullptr, rate, frames_per_buffer(rate), paNoFlag, nullptr, nullptr) !=
      paNoError)
    return;
  if (Pa_StartStream(stream) != paNoError) {
    Pa_CloseStream(stream);
    return;
  }
  voice.pstream = stream;
}

namespace {

// True when the capture library runs and its devices can be asked about.
bool capture_library_ready() {
  try {
    wait_for_capture_library();
  } catch (const std::exception& e) {
    std::cerr << "voice: no capture library: " << e.what() << "\n";
    return false;
  }
  return voice.pa != nullptr;
}

}  // namespace

std::vector<std::pair<int, std::string>> input_devices() {
  std::vector<std::pair<int, std::string>> out;
  if (!capture_library_ready()) return out;
  const PaDeviceIndex count = Pa_GetDeviceCount();
  for (PaDeviceIndex i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info && info->maxInputChannels > 0 && info->name) out.emplace_back(i, info->name);
  }
  return out;
}

std::optional<std::string> capture_device_name(int index) {
  if (!capture_library_ready() || index < 0 || index >= Pa_GetDeviceCount()) return std::nullopt;
  const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
  if (!info || !info->name) return std::nullopt;
  return std::string(info->name);
}
