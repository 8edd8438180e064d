#include "engine/sound/oal.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/sound/audio.h"
#include "engine/sound/device.h"

al_functions al;
efx_functions efx;

namespace {

std::once_flag loaded;

// Written once inside call_once, read only after it.
std::set<std::string>& missing() {
  static std::set<std::string>* names = new std::set<std::string>;
  return *names;
}

template <typename T>
void fetch(T& slot, const char* name) {
  if (void* p = alGetProcAddress(name))
    slot = reinterpret_cast<T>(p);
  else
    missing().insert(name);
}

void load_all() {
  // The device opens first: OpenAL Soft reads its configuration then, and
  // EFX entry points are only meaningful with a context.
  audio_ready();
#define KALVORA_FETCH_AL(type, name) fetch(al.name, #name);
#define KALVORA_FETCH_EFX(type, name) fetch(efx.name, #name);
  KALVORA_AL_ENTRIES(KALVORA_FETCH_AL)
  KALVORA_EFX_ENTRIES(KALVORA_FETCH_EFX)
#undef KALVORA_FETCH_AL
#undef KALVORA_FETCH_EFX
}

}  // namespace

void oal_require(const char* name) {
  std::call_once(loaded, load_all);
  if (missing().count(name)) throw std::runtime_error(std::string("OpenAL lacks ") + name);
}

Listener::Listener() {
  hrtf.mode_ = audio_hrtf_mode();
  // A fresh listener starts at full gain; the device may already be open
  // with the gain of a listener it replaces.
  if (audio_is_open()) al.alListenerf(AL_GAIN, 1.0f);
}

void Listener::_set_gain(float gain) {
  if (!std::isfinite(gain) || gain < 0) {
    std::fprintf(stderr, "audio: listener gain %g refused\n", static_cast<double>(gain));
    return;
  }
  if (audio_ready()) al.alListenerf(AL_GAIN, gain);
}

float Listener::_get_gain() {
  ALfloat gain = 1.0f;
  if (audio_ready()) al.alGetListenerf(AL_GAIN, &gain);
  return gain;
}

Listener::hrtf_property& Listener::hrtf_property::operator=(int mode) {
  if (set_audio_hrtf_mode(mode)) mode_ = mode;
  return *this;
}
