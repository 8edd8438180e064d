#include "game/netmsg/player_voice.h"

#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/sound/oal.h"
#include "engine/world/player.h"
#include "engine/world/player_list.h"
#include "game/voice/batch_playback.h"
#include "game/voice/playback_thread.h"
#include "game/voice/voice_stream.h"
#include "game/world/voice_sources.h"
#include "globals/globals.h"

namespace {

// An OpenAL object whose creation failed stays empty: its name would be 0,
// which is no object.
std::optional<unsigned> made(ALuint name) {
  if (al.alGetError() != AL_NO_ERROR || name == 0) return std::nullopt;
  return name;
}

void make_stream(const std::shared_ptr<player>& p, const voice_stream& s, std::thread& thread,
                 void (*playback)(std::shared_ptr<player>)) {
  {
    std::lock_guard lock(s.lock);
    al.alGetError();  // an error left by someone else is not ours
    ALuint buffer = 0;
    al.alGenBuffers(1, &buffer);
    s.buf = made(buffer);
    ALuint source = 0;
    al.alGenSources(1, &source);
    s.src = made(source);
    if (s.src) {
      al.alSourcef(*s.src, AL_GAIN, static_cast<float>(g.volumeg.load()) / 100.0f);
      al.alSourcei(*s.src, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
      if (s.buf) al.alSourcei(*s.src, AL_BUFFER, static_cast<ALint>(*s.buf));
    }
    s.decoder = make_voice_decoder(p->samplerate);
  }
  try {
    thread = std::thread(playback, p);
  } catch (const std::system_error& error) {
    std::cerr << "voice: a playback thread could not start: " << error.what() << "\n";
  }
}

}  // namespace

int voice_rate(long long announced) {
  const bool fits = announced >= std::numeric_limits<int>::min() &&
                    announced <= std::numeric_limits<int>::max();
  return fits && valid_voice_samplerate(static_cast<int>(announced)) ? static_cast<int>(announced)
                                                                      : 48000;
}

void setup_player_voice(const std::shared_ptr<player>& p) {
  if (!p || p->voice_thread.joinable() || p->voice_thread2.joinable()) return;
  reserve_voice_sources();
  make_stream(p, chat_stream(*p), p->voice_thread, handle_voicechat_data);
  make_stream(p, community_stream(*p), p->voice_thread2, handle_voicechat_data2);
}
