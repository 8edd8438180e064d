#include "game/world/voice_sources.h"

#include <memory>

#include "engine/sound/audio.h"
#include "engine/sound/oal.h"
#include "engine/world/player.h"
#include "game/game_module.h"
#include "game/voice/voice_stream.h"
#include "game/world/zone_effects.h"
#include "globals/globals.h"

namespace {

// OpenAL Soft's AL_SOFT_direct_channels: the voice goes to the speakers
// as it is, not panned.
constexpr ALenum direct_channels = 4147;

constexpr std::int64_t stale_after_ms = 5000;

// A name OpenAL could not make (no source left) is 0, which names nothing:
// the field stays empty so that the next pass asks again once sources
// have come free, instead of keeping the player silent for the match.
void make_stream_objects(const voice_stream& s) {
  std::lock_guard lock(s.lock);
  if (!s.buf) {
    ALuint buffer = 0;
    al.alGenBuffers(1, &buffer);
    if (buffer != 0) s.buf = buffer;
  }
  if (!s.src) {
    ALuint source = 0;
    al.alGenSources(1, &source);
    if (source == 0) return;
    s.src = source;
    al.alSourcef(source, AL_GAIN, static_cast<float>(g.volumeg / 100.0));
    al.alSourcei(source, direct_channels, 1);
    al.alSourcei(source, AL_BUFFER, static_cast<ALint>(s.buf.value_or(0)));
  }
}

// A stream whose playback stalled starts afresh: the frames that never
// reached 20 would otherwise wait for ever.
void drop_stale_frames(const voice_stream& s) {
  std::lock_guard lock(s.lock);
  if (s.clear_timer.elapsed() > stale_after_ms) {
    s.queue.clear();
    s.clear_timer.restart();
    s.played = false;
  }
}

// One stream of every player: objects first, then clearing and zones.
// True when a zone effect was attached.
bool upkeep(voice_stream (*stream_of)(player&), stream_effect (*effect_of)(player&)) {
  for (std::size_t i = 0; i < g.players.size(); ++i)
    if (g.players[i]) make_stream_objects(stream_of(*g.players[i]));
  for (std::size_t i = 0; i < g.players.size(); ++i) {
    const std::shared_ptr<player> p = g.players[i];
    if (!p) continue;
    const voice_stream s = stream_of(*p);
    drop_stale_frames(s);
    if (zone_effect_steps(p, s, effect_of(*p))) return true;
  }
  return false;
}

}  // namespace

void reserve_voice_sources() { reserve_sources(static_cast<int>(2 * (g.players.size() + 1))); }

bool voice_sources_and_zones() {
  if (gm.altimer.elapsed() <= 1000) return false;
  gm.altimer.restart();
  reserve_voice_sources();
  release_zone_effects_of_departed();
  return upkeep(chat_stream, chat_effect) || upkeep(community_stream, community_effect);
}
