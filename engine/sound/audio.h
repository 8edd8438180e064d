#pragma once

// The sound pack and the audio device.

#include <string>
#include <vector>

// Names the enciphered sound pack that every later load by name reads.
// Returns false (and logs one line) when the pack cannot be opened with the
// key already given; with no key yet it only remembers the path.
bool set_sound_storage(const std::string& path);

// Gives the pack key and opens the pack named by set_sound_storage. A
// wrong key, a damaged or truncated pack is refused with one line on
// stderr and false; sounds then fail to load by name, nothing plays noise.
bool set_sound_decryption_key(const std::string& key);

// Why the pack could not be opened ("" when it is open).
std::string sound_pack_error();

// True when the open pack holds `name` as a sound the open device can play
// (decoded once, then kept). A sound that failed to start for want of a
// source is not a missing one: callers that stop trying a name ask this.
bool sound_in_pack(const std::string& name);

// Points OpenAL Soft at a configuration file (ALSOFT_CONF). Only takes
// effect before the audio device opens; returns false when it is too late.
bool set_openal_config(const std::string& path);

// The output devices OpenAL lists on this machine, by name (empty when it
// lists none).
std::vector<std::string> output_device_names();

// The name of the open output device ("" when none is open).
std::string audio_device_name();

// Opens the output device now: the one named by constants::soundcard when
// it opens, else the default (it otherwise opens on first need). Returns
// false when no device could be opened, saying nothing: the caller tells
// the player. Sound calls then fail quietly (no line per sound) and the
// game goes on.
bool open_audio();

// Opens an ALC_SOFT_loopback device instead of a real one: nothing is sent
// to hardware, render_audio mixes on demand. For offline rendering and for
// tests that must hear the mix. HRTF stays off unless the listener asks.
bool open_audio_loopback(int sample_rate = 44100);

// Mixes `frames` stereo frames of float samples (interleaved left, right)
// into `out`. Only on a loopback device; returns false otherwise.
bool render_audio(float* out, int frames);

// Closes the device and forgets that one was opened, so that the next
// sound opens one again as at start (a test's fresh start). Every sound
// should be closed first; decoded sounds are dropped.
void close_audio();

// True once the audio device is open.
bool audio_is_open();

// The most sources the layer's sounds and the streams kept out of its reach
// (reserve_sources) hold at once, however many the device allows. Sized
// from OpenAL Soft 1.19 starting looping sources with HRTF on in one batch:
// 256 cost 0.7 ms, 500 took 8 ms with frames of 10 ms, 1,000 left frames of
// a tenth of a second and more, and from 1,500 its mixer starved. 256 is
// also OpenAL Soft's own default number of sources.
inline constexpr int sound_source_budget = 256;

// Keeps `count` of the device's sources out of the sound layer's reach,
// for OpenAL sources made outside it (streams fed by hand): the layer's
// sounds never take the last `count` sources the device allows, those
// outside holders already have included. When a pool has taken all it may,
// a new sound takes the source of one of the pool's one-shot sounds
// (sound_pool.h).
void reserve_sources(int count);
