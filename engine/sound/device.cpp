#include "engine/sound/device.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "engine/sound/audio.h"
#include "engine/sound/quiet_probing.h"
#include "engine/sound/sound_cache.h"
#include "engine/util/constants.h"

namespace {

struct device_state {
  std::mutex m;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool attempted = false;
  bool loopback = false;
  int sample_rate = 44100;
  int hrtf = 2;
  LPALCRENDERSAMPLESSOFT render = nullptr;
  LPALCRESETDEVICESOFT reset = nullptr;
};

// Never destroyed: sounds held by process-wide objects are closed during
// exit, after function-local statics would be gone, and OpenAL must still
// answer them.
device_state& state() {
  static device_state* s = new device_state;
  return *s;
}

std::atomic<unsigned> closed_devices{0};

// Sources of the open device: how many it allows (0 when it does not say),
// how many the layer holds, and how many it must leave to others.
std::atomic<int> source_limit{0};
std::atomic<int> layer_sources{0};
std::atomic<int> reserved_sources{0};
std::atomic<int> idle_sources{0};

int device_source_limit(ALCdevice* device) {
  ALCint mono = 0, stereo = 0;
  alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &mono);
  alcGetIntegerv(device, ALC_STEREO_SOURCES, 1, &stereo);
  return alcGetError(device) == ALC_NO_ERROR && mono > 0 ? mono + std::max(stereo, 0) : 0;
}

ALCint hrtf_attribute(int mode) {
  return mode == 0 ? ALC_FALSE : mode == 1 ? ALC_TRUE : ALC_DONT_CARE_SOFT;
}

std::vector<ALCint> attributes(const device_state& s) {
  std::vector<ALCint> a;
  if (alcIsExtensionPresent(s.device, "ALC_SOFT_HRTF")) a.insert(a.end(), {ALC_HRTF_SOFT, hrtf_attribute(s.hrtf)});
  if (s.loopback)
    a.insert(a.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                       ALC_FLOAT_SOFT, ALC_FREQUENCY, s.sample_rate});
  a.push_back(0);
  return a;
}

// Called with the lock held and s.device set: makes the context current
// and sets what every sound of the layer relies on.
bool finish_open(device_state& s) {
  auto a = attributes(s);
  s.context = alcCreateContext(s.device, a.data());
  if (!s.context || !alcMakeContextCurrent(s.context)) {
    std::fprintf(stderr, "audio: cannot create an OpenAL context\n");
    if (s.context) alcDestroyContext(s.context);
    alcCloseDevice(s.device);
    s.device = nullptr;
    s.context = nullptr;
    return false;
  }
  if (alcIsExtensionPresent(s.device, "ALC_SOFT_HRTF"))
    s.reset = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(s.device, "alcResetDeviceSOFT"));
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  layer_sources = 0;
  idle_sources = 0;
  source_limit = device_source_limit(s.device);
  return true;
}

bool open_default(device_state& s) {
  s.attempted = true;
  {
    // ALSA's account of each card it looks for is no news to the player;
    // a failure is told once by the caller of open_audio, in its words.
    quiet_audio_probing quiet;
    // The output device the player chose, while the machine still has it.
    if (constants::soundcard && !constants::soundcard->empty()) {
      s.device = alcOpenDevice(constants::soundcard->c_str());
      if (!s.device)
        std::fprintf(stderr, "audio: the chosen sound card \"%s\" could not be opened; using the default\n",
                     constants::soundcard->c_str());
    }
    if (!s.device) s.device = alcOpenDevice(nullptr);
  }
  if (!s.device) return false;
  return finish_open(s);
}

}  // namespace

bool audio_ready() {
  auto& s = state();
  std::lock_guard lock(s.m);
  if (s.context) return true;
  if (s.attempted) return false;
  return open_default(s);
}

unsigned audio_device_generation() { return closed_devices.load(std::memory_order_relaxed); }

void count_sound_sources(int delta) { layer_sources.fetch_add(delta, std::memory_order_relaxed); }

void count_idle_sources(int delta) { idle_sources.fetch_add(delta, std::memory_order_relaxed); }

bool sound_source_available() {
  const int told = source_limit.load(std::memory_order_relaxed);
  const int held = layer_sources.load(std::memory_order_relaxed) + reserved_sources.load(std::memory_order_relaxed);
  if (told > 0 && held >= told) return false;
  // Far below where the mixer falls behind, whatever the device would allow.
  return held - idle_sources.load(std::memory_order_relaxed) < sound_source_budget;
}

void reserve_sources(int count) { reserved_sources.store(std::max(count, 0), std::memory_order_relaxed); }

bool audio_is_open() {
  auto& s = state();
  std::lock_guard lock(s.m);
  return s.context != nullptr;
}

bool set_openal_config(const std::string& path) {
  auto& s = state();
  std::lock_guard lock(s.m);
  if (s.attempted) {
    std::fprintf(stderr, "audio: the OpenAL configuration must be named before the device opens\n");
    return false;
  }
  return setenv("ALSOFT_CONF", path.c_str(), 1) == 0;
}

bool open_audio() { return audio_ready(); }

std::string audio_device_name() {
  auto& s = state();
  std::lock_guard lock(s.m);
  if (!s.device) return "";
  const bool all = alcIsExtensionPresent(s.device, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
  const ALCchar* name = alcGetString(s.device, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
  return name ? name : "";
}

std::vector<std::string> output_device_names() {
  // The full list where OpenAL offers it, else the basic one; both are
  // names one after another, each ended by a NUL, the list by two.
  const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
  const ALCchar* names = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
  std::vector<std::string> out;
  for (const ALCchar* name = names; name && *name; name += std::char_traits<char>::length(name) + 1)
    out.emplace_back(name);
  return out;
}

bool open_audio_loopback(int sample_rate) {
  auto& s = state();
  std::lock_guard lock(s.m);
  if (s.attempted) return s.loopback && s.context;
  s.attempted = true;
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    std::fprintf(stderr, "audio: OpenAL has no loopback devices\n");
    return false;
  }
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  s.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  s.device = open ? open(nullptr) : nullptr;
  if (!s.device || !s.render) {
    std::fprintf(stderr, "audio: cannot open a loopback device\n");
    return false;
  }
  s.loopback = true;
  s.sample_rate = sample_rate;
  // A loopback mix is for inspection: plain panning unless HRTF is asked.
  if (s.hrtf == 2) s.hrtf = 0;
  return finish_open(s);
}

void close_audio() {
  forget_decoded_sounds();
  auto& s = state();
  std::lock_guard lock(s.m);
  closed_devices.fetch_add(1, std::memory_order_relaxed);
  layer_sources = 0;
  idle_sources = 0;
  source_limit = 0;
  if (s.context) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
  }
  if (s.device) alcCloseDevice(s.device);
  s.device = nullptr;
  s.context = nullptr;
  s.attempted = false;
  s.loopback = false;
  s.sample_rate = 44100;
  s.hrtf = 2;
  s.render = nullptr;
  s.reset = nullptr;
}

bool render_audio(float* out, int frames) {
  auto& s = state();
  std::lock_guard lock(s.m);
  if (!s.loopback || !s.context || frames < 0) return false;
  s.render(s.device, out, frames);
  return true;
}

int audio_hrtf_mode() {
  auto& s = state();
  std::lock_guard lock(s.m);
  return s.hrtf;
}

bool set_audio_hrtf_mode(int mode) {
  if (mode < 0 || mode > 2) {
    std::fprintf(stderr, "audio: HRTF mode %d refused (0, 1 or 2)\n", mode);
    return false;
  }
  auto& s = state();
  std::lock_guard lock(s.m);
  s.hrtf = mode;
  if (s.device && s.reset) {
    auto a = attributes(s);
    if (!s.reset(s.device, a.data())) {
      std::fprintf(stderr, "audio: the device refused the HRTF change\n");
      return false;
    }
  }
  return true;
}
