#include "engine/world/player.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace {
void end_thread(std::thread& t) {
  if (!t.joinable()) return;
  // The last holder of a player may be its own playback thread; a thread
  // cannot join itself, so it is let go to finish on its own.
  if (t.get_id() == std::this_thread::get_id())
    t.detach();
  else
    t.join();
}

// Whoever deletes one of a player's OpenAL objects empties its field, so an
// object is never deleted twice (its name may already belong to another).
void free_stream(std::optional<unsigned>& src, std::optional<unsigned>& buf) {
  if (src) {
    alSourceStop(*src);
    alSourcei(*src, AL_BUFFER, 0);
    alDeleteSources(1, &*src);
    src.reset();
  }
  if (buf) {
    alDeleteBuffers(1, &*buf);
    buf.reset();
  }
}
}  // namespace

void player::stop_voice() {
  voice_stop = true;
  end_thread(voice_thread);
  end_thread(voice_thread2);
}

player::~player() {
  stop_voice();
  if (alcGetCurrentContext() == nullptr) return;
  free_stream(alsrc, albuf);
  free_stream(alsrc2, albuf2);
}

void player::position_voicechat_sound() {}
