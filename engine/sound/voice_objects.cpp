#include "engine/sound/voice_objects.h"

#include "engine/sound/oal.h"
#include "engine/sound/sound_log.h"

void stop_voice_stream(std::string_view name, std::optional<unsigned>& src, std::optional<unsigned>& buf) {
  if (src) {
    const ALuint source = *src;
    log_sound("stop voice", name);
    // A stopped source lets go of its bound or queued buffers at once.
    al.alSourceStop(source);
    al.alSourcei(source, AL_BUFFER, 0);
    al.alDeleteSources(1, &source);
    src.reset();
  }
  if (buf) {
    const ALuint buffer = *buf;
    al.alDeleteBuffers(1, &buffer);
    buf.reset();
  }
}
