#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <opus/opus.h>
#include <portaudio.h>

// The voice objects the game module keeps for the whole run: the capture
// library's instance, the microphone stream and the Opus encoder of the
// player's voice. Start-up makes them; restarting voice chat makes them
// again; voice capture reads them.

// Samples per voice frame: 20 ms at the default rate of 48000 Hz.
inline constexpr int CHUNK_SIZE = 960;
// The microphone's sample format: 16-bit signed integers.
inline constexpr PaSampleFormat FORMAT = paInt16;
// Mono, for the microphone, the encoder and the players' decoders.
inline constexpr int CHANNELS = 1;

struct voice_capture {
  std::shared_ptr<void> pa;  // the capture library's instance; also g.pa
  PaStream* pstream = nullptr;         // no value: no microphone
  OpusEncoder* opus_encoder = nullptr;  // no value until start-up
  // The rate the encoder and the microphone run at, in hertz; 0 until the
  // first encoder is made. A restart keeps it: the server heard it at
  // match entry, and a new sample rate setting waits for the next start.
  int samplerate = 0;
};
extern voice_capture voice;

// The rate the player's voice is captured and encoded at: voice.samplerate,
// or the setting g.samplerate before the first encoder.
int voice_samplerate();

// Starts the capture library and returns its instance (its deleter ends the
// library). Throws when the library cannot start.
std::shared_ptr<void> start_capture_library();

// Starting the library probes every sound system of the machine, which
// takes tens of milliseconds: the game's load starts it on a worker thread
// so that the window opens meanwhile, and the first user of the library
// waits for it with wait_for_capture_library(). That sets voice.pa and
// g.pa, or throws what the start threw; without a start pending it does
// nothing.
void start_capture_library_in_background();
void wait_for_capture_library();

// Frames per microphone buffer: 20 ms at `samplerate`, rounded to the
// nearest whole number (a tie goes to the even neighbour).
int frames_per_buffer(int samplerate);

// Makes voice.opus_encoder for voice_samplerate() (one channel, voice over
// IP) and sets voice.samplerate to it. A rate Opus refuses falls back to
// 48000 (and g.samplerate follows), so a bad setting cannot keep the game
// from starting; the player hears refused_samplerate_notice. Throws when
// even that fails.
void make_voice_encoder();
// Said when the stored voice sample rate is refused and 48000 is used.
std::string refused_samplerate_notice(int rate);
// Sets the encoder's bit rate (g.bitrate) and complexity 0; throws on refusal.
void set_voice_encoder_rate();

// Opens and starts the microphone stream on voice.pa on the device of index
// g.inputdevice, at voice_samplerate(); for index 0 without input channels, on the default input
// device. Any failure leaves voice.pstream empty and is not reported: a
// player without a microphone can still play.
void open_microphone();

// The capture library's devices that can record, as index and name, in the
// library's order (empty when the library could not start).
std::vector<std::pair<int, std::string>> input_devices();
// The name of the capture library's device of that index, recording or
// not; nothing when the index is beyond its devices or the library could
// not start.
std::optional<std::string> capture_device_name(int index);
