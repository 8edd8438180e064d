#include "game/netmsg/player_voice.h"

#include <limits>
#include <mutex>
#include <optional>

#include "engine/sound/oal.h"
#include "engine/world/player.h"
#include "engine/world/player_list.h"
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

// Only what the stream lacks is made, so a second call leaks nothing.
void make_stream(const voice_stream& s) {
  std::lock_guard lock(s.lock);
  al.alGetError();  // an error left by someone else is not ours
  if (!s.buf) {
    ALuint buffer = 0;
    al.alGenBuffers(1, &buffer);
    s.buf = made(buffer);
  }
  if (s.src) return;
  ALuint source = 0;
  al.alGenSources(1, &source);
  s.src = made(source);
  if (s.src) {
    al.alSourcef(*s.src, AL_GAIN, static_cast<float>(g.volumeg.load()) / 100.0f);
    al.alSourcei(*s.src, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    if (s.buf) al.alSourcei(*s.src, AL_BUFFER, static_cast<ALint>(*s.buf));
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
  if (!p) return;
  reserve_voice_sources();
  make_stream(chat_stream(*p));
  make_stream(community_stream(*p));
}
