/*
 * Turns a sound name into 16-bit samples in an OpenAL buffer, decoded once and then shared by
 * name. A request passes through the cache, the device check, the name check, the pack and the
 * decoder, and stops at the first that settles it. One lock covers the pack and the cache, so
 * loads from several threads wait for each other. The pack opens once both its path and its key
 * are set.
 */
#include "engine/sound/sound_cache.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "engine/sound/audio.h"
#include "engine/sound/device.h"
#include "engine/sound/oal.h"
#include "engine/sound/sound_pack.h"

namespace {

// Ten minutes of 48 kHz stereo: a bound on what one name may decode to.
constexpr long long max_samples = 48000LL * 2 * 600;

struct library {
  std::mutex m;
  std::string path;
  std::string key;
  std::string error = "no sound pack is set";
  std::unique_ptr<sound_pack> pack;
  std::unordered_map<std::string, std::shared_ptr<const decoded_sound>> cache;
};

// Never destroyed: its buffers must outlive every source, also at exit.
library& lib() {
  static library* l = new library;
  return *l;
}

// The caller holds l.m. The old pack and its cache go first, so a failed open leaves no sounds of
// the former pack to be served.
bool reopen(library& l) {
  l.pack.reset();
  l.cache.clear();
  if (l.path.empty() || l.key.empty()) {
    l.error = l.path.empty() ? "no sound pack is set" : "no sound-pack key is set";
    return false;
  }
  try {
    l.pack = std::make_unique<sound_pack>(l.path, l.key);
    l.error.clear();
    return true;
  } catch (const std::exception& e) {
    l.error = e.what();
    std::fprintf(stderr, "sound pack: %s\n", e.what());
    return false;
  }
}

struct memory_file {
  const std::vector<unsigned char>* data;
  sf_count_t pos = 0;
};

sf_count_t mem_length(void* user) {
  return static_cast<sf_count_t>(static_cast<memory_file*>(user)->data->size());
}
sf_count_t mem_seek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<memory_file*>(user);
  const auto size = static_cast<sf_count_t>(f->data->size());
  sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f->pos + offset : size + offset;
  // Seeking exactly to the end is allowed. With 100 bytes and pos 90, a SEEK_CUR step of 20 gives
  // 110 and is refused, leaving pos at 90.
  if (to < 0 || to > size) return -1;
  return f->pos = to;
}
sf_count_t mem_read(void* out, sf_count_t count, void* user) {
  auto* f = static_cast<memory_file*>(user);
  const auto size = static_cast<sf_count_t>(f->data->size());
  // Cut to what is left: with 100 bytes and pos 90, a request for 4096 yields 10 and the next one
  // 0.
  const sf_count_t n = std::clamp<sf_count_t>(size - f->pos, 0, count);
  std::memcpy(out, f->data->data() + f->pos, static_cast<std::size_t>(n));
  f->pos += n;
  return n;
}
sf_count_t mem_write(const void*, sf_count_t, void*) { return 0; }
sf_count_t mem_tell(void* user) { return static_cast<memory_file*>(user)->pos; }

// Decodes Ogg Vorbis, WAV or anything else libsndfile reads into 16-bit
// samples; more than two channels are mixed down to one.
std::shared_ptr<decoded_sound> decode(const std::vector<unsigned char>& bytes, std::string& error) {
  SF_VIRTUAL_IO io{mem_length, mem_seek, mem_read, mem_write, mem_tell};
  memory_file file{&bytes};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sf) {
    error = std::string("not a sound file (") + sf_strerror(nullptr) + ")";
    return nullptr;
  }
  // Checked before the channel count sizes the chunk, which is thus at most 4096 * 64 = 262144
  // samples.
  if (info.channels < 1 || info.channels > 64 || info.samplerate < 1000 ||
      info.samplerate > 384000) {
    sf_close(sf);
    error = "unsupported channel count or sample rate";
    return nullptr;
  }
  // Floating-point files usually hold values from -1 to 1; read as 16-bit integers without
  // scaling, they would come out as near silence.
  sf_command(sf, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
  std::vector<short> samples;
  std::vector<short> chunk(4096 * static_cast<std::size_t>(info.channels));
  for (;;) {
    const sf_count_t got = sf_readf_short(sf, chunk.data(), 4096);
    if (got <= 0) break;
    samples.insert(samples.end(), chunk.begin(), chunk.begin() + got * info.channels);
    // Counts the samples of all channels before mixing, so the limit of 57600000 is 20 minutes of
    // 48 kHz mono but 200 seconds of six channels.
    if (static_cast<long long>(samples.size()) > max_samples) {
      sf_close(sf);
      error = "sound too long";
      return nullptr;
    }
  }
  sf_close(sf);
  int channels = info.channels;
  if (channels > 2) {
    std::vector<short> mono(samples.size() / static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < mono.size(); ++i) {
      // Averaging keeps the result in 16-bit range: 600 on one of six channels and 0 on the others
      // gives 100.
      long sum = 0;
      for (int c = 0; c < channels; ++c) sum += samples[i * static_cast<std::size_t>(channels) + c];
      mono[i] = static_cast<short>(sum / channels);
    }
    samples.swap(mono);
    channels = 1;
  }
  if (samples.empty()) {
    error = "sound holds no samples";
    return nullptr;
  }
  auto out = std::make_shared<decoded_sound>();
  out->channels = channels;
  out->sample_rate = info.samplerate;
  out->frames = static_cast<long long>(samples.size()) / channels;
  // OpenAL keeps an error until it is read, so one left from earlier would be blamed on
  // alGenBuffers below.
  al.alGetError();
  out->device_generation = audio_device_generation();
  al.alGenBuffers(1, &out->buffer);
  if (al.alGetError() != AL_NO_ERROR) {
    out->buffer = 0;
    error = "OpenAL has no buffer left";
    return nullptr;
  }
  al.alBufferData(out->buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                  samples.data(), static_cast<ALsizei>(samples.size() * sizeof(short)),
                  info.samplerate);
  if (al.alGetError() != AL_NO_ERROR) {
    error = "OpenAL refused the sound data";
    return nullptr;
  }
  return out;
}

}  // namespace

decoded_sound::~decoded_sound() {
  // A buffer of a device closed since is gone with it; its number may name
  // another buffer now.
  if (buffer && device_generation == audio_device_generation()) al.alDeleteBuffers(1, &buffer);
}

bool set_sound_storage(const std::string& path) {
  auto& l = lib();
  std::lock_guard lock(l.m);
  l.path = path;
  // Without a key nothing is opened yet and the answer is true; setting the key opens the pack.
  return l.key.empty() ? true : reopen(l);
}

bool set_sound_decryption_key(const std::string& key) {
  auto& l = lib();
  std::lock_guard lock(l.m);
  l.key = key;
  return reopen(l);
}

std::string sound_pack_error() {
  auto& l = lib();
  std::lock_guard lock(l.m);
  return l.error;
}

std::shared_ptr<const decoded_sound> cached_sound(const std::string& name, std::string& error) {
  auto& l = lib();
  std::lock_guard lock(l.m);
  // Only names that passed the check below are ever cached.
  if (auto it = l.cache.find(name); it != l.cache.end()) return it->second;
  // Nothing to read or decode a sound for, and nothing to say about it.
  if (!audio_ready()) {
    // The empty error tells take_locked() in sound.cpp to report nothing.
    error.clear();
    return nullptr;
  }
  if (!valid_sound_name(name)) {
    error = "not a sound name";
    return nullptr;
  }
  if (!l.pack) {
    error = l.error;
    return nullptr;
  }
  std::shared_ptr<const decoded_sound> result;
  try {
    result = decode(l.pack->read(name), error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Failures are not kept, so a name that failed is tried again at the next request.
  if (result) l.cache.emplace(name, result);
  return result;
}

// Decodes the sound to find out and leaves it in the cache for a later load. Without an audio
// device, a name not yet cached gives false.
bool sound_in_pack(const std::string& name) {
  std::string error;
  return cached_sound(name, error) != nullptr;
}

void forget_decoded_sounds() {
  auto& l = lib();
  std::lock_guard lock(l.m);
  // Sounds in use keep their own share of the data, so a buffer lives on until the last of them
  // lets go.
  l.cache.clear();
}
