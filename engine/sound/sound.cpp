/*
 * Runs each loaded sound on one OpenAL source. The public calls of sound take the lock m of the
 * shared sound_state and then work on it; the methods of sound_state take no lock themselves. What
 * the source was last told is mirrored in applied, so a setting goes to OpenAL only when it
 * changes. Loading, starting, stopping or releasing raises generation, which tells a fade on
 * another thread that its sound has moved on.
 */
#include "engine/sound/sound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/sound/device.h"
#include "engine/sound/sound_state.h"
#include "engine/sound/source_start.h"

std::unique_ptr<Listener> listener = std::make_unique<Listener>();

namespace {

constexpr float min_volume = -100;
constexpr float min_pitch = 1, max_pitch = 1000;
// A fade lowers the volume one step every tick: 0 to -100 in a second.
constexpr auto fade_tick = std::chrono::milliseconds(10);

// NaN is caught first because std::clamp would hand it back unchanged: a NaN volume becomes
// silence, a NaN pitch the recorded speed.
float clamp_volume(float v) { return std::isnan(v) ? min_volume : std::clamp(v, min_volume, 0.0f); }
float clamp_pitch(float p) { return std::isnan(p) ? 100.0f : std::clamp(p, min_pitch, max_pitch); }

// Fades the state's sound out; ends early when the sound is closed,
// reloaded, stopped or started again meanwhile.
void fade_out(const std::shared_ptr<sound_state>& s) {
  unsigned generation;
  {
    std::lock_guard lock(s->m);
    if (!s->source) return;
    generation = s->generation;
  }
  for (;;) {
    std::this_thread::sleep_for(fade_tick);
    std::lock_guard lock(s->m);
    if (s->generation != generation || !s->source) return;
    // Steps from the present volume, so a fade from -40 takes 60 ticks, about 0.6 seconds.
    // Assigning the volume meanwhile does not end the fade; the next tick goes on from the new
    // value.
    s->volume = clamp_volume(s->volume - 1);
    s->apply_gain();
    if (s->volume <= min_volume) {
      al.alSourceStop(s->source);
      al.alSourceRewind(s->source);
      s->applied.rewound = true;
      s->paused = false;
      // Also ends a second fade on the same sound. The volume stays at -100: start() does not
      // raise it, a new load does.
      ++s->generation;
      return;
    }
  }
}

// A sound that cannot be loaded is told once for each name and reason: a
// step or an ambience the pack lacks would otherwise print a line each time
// it plays. The server chooses the names, so only so many are kept. A
// reason that passes (a crowd that takes every source) is counted on: its
// line comes again, with the count, at the 10th, 100th, 1000th ... time.
void report_unloadable(const std::string& name, const std::string& error, bool counted = false) {
  constexpr std::size_t most_told = 1000;
  struct told_lines {
    std::mutex m;
    std::unordered_map<std::string, std::uint64_t> lines;  // and how often each came
    bool full = false;
  };
  static auto* told = new told_lines;  // never destroyed: sounds may load during exit
  const std::string line = "sound: cannot load \"" + name + "\": " + error;
  std::lock_guard lock(told->m);
  if (const auto seen = told->lines.find(line); seen != told->lines.end()) {
    std::uint64_t& times = seen->second;
    ++times;
    if (!counted) return;
    // Finds the smallest power of ten not below times: 100 gives 100 and prints, 101 gives 1000
    // and stays silent.
    std::uint64_t power = 10;
    while (power < times) power *= 10;
    if (power == times) std::fprintf(stderr, "%s (%llu times so far)\n", line.c_str(), static_cast<unsigned long long>(times));
    return;
  }
  if (told->full) return;
  if (told->lines.size() == most_told) {
    told->full = true;
    std::fputs("sound: more sounds cannot be loaded; they are not listed\n", stderr);
    return;
  }
  told->lines.emplace(line, 1);
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

float volume_to_gain(float volume) {
  // The negated test sends NaN to silence too. Above -100 the scale is smooth: -6 gives about 0.5.
  if (!(volume > min_volume)) return 0.0f;
  return std::pow(10.0f, std::min(volume, 0.0f) / 20.0f);
}

void sound_state::apply_gain() {
  if (!source) return;
  // The two gains multiply: volume -20 with a place_gain of 0.5 gives 0.1 * 0.5 = 0.05.
  const float gain = (volume == 0 ? 1.0f : volume_to_gain(volume)) * place_gain;
  if (gain == applied.gain) return;
  al.alSourcef(source, AL_GAIN, gain);
  applied.gain = gain;
}

void sound_state::apply_pitch() {
  if (!source) return;
  // The sum is clamped, not only its parts: pitch 20 with a pitch_shift of -50 gives 1 percent, so
  // AL_PITCH gets 0.01 and never a negative value.
  const float p = clamp_pitch(pitch + pitch_shift) / 100.0f;
  if (p == applied.pitch) return;
  al.alSourcef(source, AL_PITCH, p);
  applied.pitch = p;
}

void sound_state::apply_place() {
  if (!source) return;
  if (x != applied.x || y != applied.y || z != applied.z) {
    al.alSource3f(source, AL_POSITION, x, y, z);
    applied.x = x;
    applied.y = y;
    applied.z = z;
  }
  if (rolloff != applied.rolloff) {
    al.alSourcef(source, AL_ROLLOFF_FACTOR, rolloff);
    applied.rolloff = rolloff;
  }
  apply_gain();
  apply_pitch();
}

void sound_state::set_looping(bool on) {
  if (on == applied.looping) return;
  al.alSourcei(source, AL_LOOPING, on ? AL_TRUE : AL_FALSE);
  applied.looping = on;
}

void sound_state::set_direct(bool on) {
  if (on == applied.direct) return;
  al.alSourcei(source, AL_DIRECT_CHANNELS_SOFT, on ? AL_TRUE : AL_FALSE);
  applied.direct = on;
}

void sound_state::set_spatialize(ALint mode) {
  if (mode == applied.spatialize) return;
  // A mono sound is spatialised whether asked to or left to OpenAL.
  const bool mono = data && data->channels == 1;
  // For a mono sound these two modes amount to the same, so a change between them is skipped and
  // applied keeps the older value, which is what OpenAL still has.
  const bool both_on = (mode == AL_TRUE || mode == AL_AUTO_SOFT) &&
                       (applied.spatialize == AL_TRUE || applied.spatialize == AL_AUTO_SOFT);
  if (mono && both_on) return;
  al.alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, mode);
  applied.spatialize = mode;
}

void sound_state::set_reference_distance(float d) {
  if (d == applied.reference_distance) return;
  al.alSourcef(source, AL_REFERENCE_DISTANCE, d);
  applied.reference_distance = d;
}

void sound_state::release() {
  ++generation;
  if (source) {
    al.alSourceStop(source);
    // OpenAL refuses to delete a buffer still bound to a source, so the source lets go before data
    // is reset, which may free the buffer.
    al.alSourcei(source, AL_BUFFER, 0);
    al.alDeleteSources(1, &source);
    if (device_generation == audio_device_generation()) count_sound_sources(-1);
    source = 0;
  }
  data.reset();
  paused = false;
  applied = {};
}

// Hands the source over with its buffer bound and its settings recorded, so that adopt() can reuse
// it. With ended true the stop is skipped, unless the source is paused. The source count stays the
// same because the source lives on.
kept_source sound_state::keep(bool ended) {
  ++generation;
  kept_source kept;
  if (source) {
    if (!applied.rewound && (!ended || paused)) al.alSourceStop(source);
    applied.rewound = true;
    kept = {source, std::move(data), applied, device_generation};
    source = 0;
  }
  data.reset();
  paused = false;
  applied = {};
  return kept;
}

// The state must hold no source of its own, since its name would be overwritten here. Clearing
// kept.source leaves a single owner, so delete_kept_source() then has no source to delete.
void sound_state::adopt(kept_source&& kept) {
  source = kept.source;
  data = std::move(kept.data);
  applied = kept.applied;
  device_generation = kept.device_generation;
  kept.source = 0;
}

void delete_kept_source(kept_source& kept) {
  if (kept.source && kept.device_generation == audio_device_generation()) {
    al.alSourcei(kept.source, AL_BUFFER, 0);
    al.alDeleteSources(1, &kept.source);
    count_sound_sources(-1);
  }
  kept.source = 0;
  kept.data.reset();
}

bool sound_state::is_playing() const {
  if (!source) return false;
  ALint st = AL_STOPPED;
  al.alGetSourcei(source, AL_SOURCE_STATE, &st);
  return st == AL_PLAYING;
}

sound::sound()
    : state_(std::make_shared<sound_state>()),
      volume(state_.get(), false),
      pitch(state_.get(), true),
      paused(state_.get()),
      player(state_.get()) {}

// close() raises generation, so a background fade ends at its next tick; that thread has its own
// share of the state, which stays valid until then.
sound::~sound() { close(); }

bool sound_state::take(std::shared_ptr<const decoded_sound> sound_data, const std::string& name) {
  ++generation;
  if (source) {
    // A stopped source takes the new buffer in place of the old one.
    if (!applied.rewound) {
      al.alSourceStop(source);
      applied.rewound = true;
    }
  } else {
    // Source name 0 is never a source: left as it is when none was made,
    // and when the sources left are reserved for others.
    source = 0;
    if (sound_source_available()) al.alGenSources(1, &source);
    applied = {};
    device_generation = audio_device_generation();
    if (source != 0) count_sound_sources(1);
    if (source == 0) {
      report_unloadable(name, "no OpenAL source left", true);
      release();
      return false;
    }
  }
  // Binding the new buffer lets go of the old one before `data` may free it.
  if (sound_data != data) al.alSourcei(source, AL_BUFFER, static_cast<ALint>(sound_data->buffer));
  data = std::move(sound_data);
  // Each load starts from defaults. They are only recorded here; start() sends those that differ
  // from applied. A rolloff of 0 means no loss with distance.
  volume = 0;
  pitch = 100;
  paused = false;
  x = y = z = 0;
  rolloff = 0;
  place_gain = 1;
  pitch_shift = 0;
  start_offset = 0;
  return true;
}

bool sound::load(const std::string& name) {
  std::string error;
  // Reading and decoding happen before the lock is taken, so other threads can still use the sound
  // meanwhile.
  auto data = cached_sound(name, error);
  std::lock_guard lock(state_->m);
  return take_locked(name, std::move(data), error);
}

bool sound::take_locked(const std::string& name, std::shared_ptr<const decoded_sound> data, const std::string& error) {
  auto& s = *state_;
  if (!data) {
    // No error: there is no audio device, which is told once elsewhere.
    if (!error.empty()) report_unloadable(name, error);
    s.release();
    player.source = 0;
    return false;
  }
  const bool taken = s.take(std::move(data), name);
  player.source = s.source;
  return taken;
}

bool sound::loaded() const {
  std::lock_guard lock(state_->m);
  return state_->source != 0;
}

bool sound_state::start(bool looping, bool stationary, bool alhrtf) {
  if (!source) return false;
  ++generation;
  // A paused source resumes where it stands. One still playing or played out goes back to its
  // beginning first; one already rewound needs neither call.
  if (!paused && !applied.rewound) {
    al.alSourceStop(source);
    al.alSourceRewind(source);
  }
  set_looping(looping);
  set_direct(stationary);
  // A placed sound asks for AL_TRUE so that stereo is positioned too. A stationary one leaves the
  // choice to OpenAL, or turns it off when alhrtf is false.
  set_spatialize(stationary ? (alhrtf ? AL_AUTO_SOFT : AL_FALSE) : AL_TRUE);
  set_reference_distance(1.0f);
  apply_place();
  // Only a fresh start seeks; a resumed sound would otherwise jump back to start_offset.
  if (!paused && start_offset > 0) al.alSourcef(source, AL_SEC_OFFSET, start_offset);
  paused = false;
  applied.rewound = false;
  play_source(source);
  return true;
}

void sound_state::set_volume(float value) {
  volume = clamp_volume(value);
  apply_gain();
}

void sound_state::set_pitch(float value) {
  pitch = clamp_pitch(value);
  apply_pitch();
}

double sound_state::play_seconds() const {
  if (!data || data->sample_rate <= 0) return 0;
  // 96000 frames at 48000 Hz last 2 seconds at pitch 100 and 4 at pitch 50. The floor of 1 percent
  // prevents a division by zero.
  return static_cast<double>(data->frames) / data->sample_rate / (std::max(pitch + pitch_shift, 1.0f) / 100.0);
}

bool sound::play() {
  std::lock_guard lock(state_->m);
  return state_->start(false, player.stationary, player.alhrtf);
}

bool sound::play_looped() {
  std::lock_guard lock(state_->m);
  return state_->start(true, player.stationary, player.alhrtf);
}

bool sound::pause() {
  std::lock_guard lock(state_->m);
  auto& s = *state_;
  // A second call on a paused sound returns false. generation is left alone, so a running fade
  // goes on during the pause and ends by stopping the sound.
  if (!s.is_playing()) return false;
  al.alSourcePause(s.source);
  s.paused = true;
  return true;
}

bool sound::stop() {
  std::lock_guard lock(state_->m);
  auto& s = *state_;
  if (!s.source) return false;
  ++s.generation;
  al.alSourceStop(s.source);
  al.alSourceRewind(s.source);
  s.paused = false;
  s.applied.rewound = true;
  return true;
}

void sound::close() {
  std::lock_guard lock(state_->m);
  state_->release();
  player.source = 0;
}

void sound::fade(bool wait) {
  if (wait) return fade_out(state_);
  std::thread([s = state_] { fade_out(s); }).detach();
}

void sound::fade2() { fade_out(state_); }

sound::level_property::operator float() const {
  std::lock_guard lock(s_->m);
  return is_pitch_ ? s_->pitch : s_->volume;
}

sound::level_property& sound::level_property::operator=(float value) {
  std::lock_guard lock(s_->m);
  if (is_pitch_)
    s_->set_pitch(value);
  else
    s_->set_volume(value);
  return *this;
}

sound::paused_property::operator bool() const {
  std::lock_guard lock(s_->m);
  return s_->paused;
}

bool sound::sound_player::playing() const {
  std::lock_guard lock(s_->m);
  return s_->is_playing();
}
