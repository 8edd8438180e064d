#include "game/netmsg/player_voice.h"

#include <opus/opus.h>

#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/sound/oal.h"
#include "engine/world/player.h"
#include "engine/world/player_list.h"
#include "game/voice/playback_thread.h"
#include "globals/globals.h"

namespace {

constexpr int CHANNELS = 1;

struct voice_stream {
  std::mutex& lock;
  std::optional<unsigned>& albuf;
  std::optional<unsigned>& alsrc;
  std::shared_ptr<OpusDecoder>& decoder;
  std::thread& thread;
  void (*playback)(std::shared_ptr<player>);
};

// An OpenAL object whose creation failed stays empty: its name would be 0,
// which is no object.
std::optional<unsigned> made(ALuint name) {
  if (al.alGetError() != AL_NO_ERROR || name == 0) return std::nullopt;
  return name;
}

void make_stream(const std::shared_ptr<player>& p, const voice_stream& s) {
  {
    std::lock_guard lock(s.lock);
    al.alGetError();  // an error left by someone else is not ours
    ALuint buffer = 0;
    al.alGenBuffers(1, &buffer);
    s.albuf = made(buffer);
    ALuint source = 0;
    al.alGenSources(1, &source);
    s.alsrc = made(source);
    if (s.alsrc) {
      al.alSourcef(*s.alsrc, AL_GAIN, static_cast<float>(g.volumeg.load()) / 100.0f);
      al.alSourcei(*s.alsrc, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
      if (s.albuf) al.alSourcei(*s.alsrc, AL_BUFFER, static_cast<ALint>(*s.albuf));
    }
    int error = OPUS_OK;
    OpusDecoder* decoder = opus_decoder_create(p->samplerate, CHANNELS, &error);
    if (error == OPUS_OK && decoder != nullptr) {
      s.decoder = std::shared_ptr<OpusDecoder>(decoder, opus_decoder_destroy);
    } else {
      s.decoder.reset();
      std::cerr << "voice: no decoder at " << p->samplerate << " Hz for a player\n";
    }
  }
  try {
    s.thread = std::thread(s.playback, p);
  } catch (const std::system_error& error) {
    std::cerr << "voice: a playback thread could not start: " << error.what() << "\n";
  }
}

}  // namespace

int voice_rate(long long announced) {
  const bool fits = announced >= std::numeric_limits<int>::min() && announced <= std::numeric_limits<int>::max();
  return fits && valid_voice_samplerate(static_cast<int>(announced)) ? static_cast<int>(announced) : 48000;
}

void setup_player_voice(const std::shared_ptr<player>& p) {
  if (!p || p->voice_thread.joinable() || p->voice_thread2.joinable()) return;
  make_stream(p, {p->voice_lock, p->albuf, p->alsrc, p->opus_decoder, p->voice_thread,
                  handle_voicechat_data});
  make_stream(p, {p->voice_lock2, p->albuf2, p->alsrc2, p->opus_decoder2, p->voice_thread2,
                  handle_voicechat_data2});
}
