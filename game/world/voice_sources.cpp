#include "game/world/voice_sources.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/sound/audio.h"
#include "engine/sound/oal.h"
#include "engine/sound/voice_objects.h"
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
// the field stays empty so that the next frame asks again once sources
// have come free, instead of keeping the player silent for the match.
// True when the source was made now.
bool make_stream_objects(const voice_stream& s) {
  std::lock_guard lock(s.lock);
  if (!s.buf) {
    ALuint buffer = 0;
    al.alGenBuffers(1, &buffer);
    if (buffer != 0) s.buf = buffer;
  }
  if (s.src) return false;
  ALuint source = 0;
  al.alGenSources(1, &source);
  if (source == 0) return false;
  s.src = source;
  al.alSourcef(source, AL_GAIN, static_cast<float>(g.volumeg / 100.0));
  al.alSourcei(source, direct_channels, 1);
  al.alSourcei(source, AL_BUFFER, static_cast<ALint>(s.buf.value_or(0)));
  return true;
}

bool source_quiet(const voice_stream& s) {
  ALint state = 0;
  al.alGetSourcei(*s.src, AL_SOURCE_STATE, &state);
  return state != AL_PLAYING;
}

// A stream that has played out gives its source and buffer back, its zone
// effect first (a slot still fed by a source cannot go).
void give_back_if_played_out(player& owner, const voice_stream& s, const stream_effect& e) {
  {
    std::lock_guard lock(s.lock);
    // Spent means no frame came since the playback thread found the stream
    // played out, so no batch of it is on its way to the source.
    if (!s.src || !s.spent || !s.queue.empty() || !source_quiet(s)) return;
  }
  release_stream_effect(owner, s, e);
  std::lock_guard lock(s.lock);
  stop_voice_stream(owner.name, s.src, s.buf);
}

// A stream whose playback stalled (nothing came and nothing played for
// 5000 ms) starts afresh: the frames that never reached 20 would otherwise
// wait for ever.
void drop_stale_frames(const voice_stream& s) {
  std::lock_guard lock(s.lock);
  if (s.clear_timer.elapsed() > stale_after_ms) {
    s.queue.clear();
    s.clear_timer.restart();
    s.played = false;
  }
}

bool holds_source(const voice_stream& s) {
  std::lock_guard lock(s.lock);
  return s.src.has_value();
}

// Nothing left for the upkeep to do on the stream until its next frame
// comes: no source, nothing queued, no utterance under way. Only the frame
// thread queues frames, so the stream stays so until then.
bool at_rest(const voice_stream& s) {
  std::lock_guard lock(s.lock);
  return !s.src && s.queue.empty() && !s.played;
}

// The players the upkeep walks: each one from its first frame of voice
// until both its streams are at rest again, so that a crowd of silent
// players costs the once-a-second upkeep nothing. Frame thread.
std::vector<std::weak_ptr<player>>& upkept_players() {
  static std::vector<std::weak_ptr<player>> upkept;
  return upkept;
}

// With its first frame of voice (the frame itself restarts the stall count).
void list_for_upkeep(const std::shared_ptr<player>& p) {
  if (p->voice_upkept) return;
  p->voice_upkept = true;
  upkept_players().push_back(p);
}

// The listed players still in g.players, in its order (the first stream to
// attach a zone effect ends a pass, so the order decides who waits for the
// next one); those gone from it leave the list. A record that left and
// came back under the same name is a new record, found by its own place.
std::vector<std::shared_ptr<player>> upkept_in_list_order() {
  std::vector<std::pair<std::size_t, std::shared_ptr<player>>> present;
  std::erase_if(upkept_players(), [&](const std::weak_ptr<player>& weak) {
    std::shared_ptr<player> p = weak.lock();
    if (!p) return true;
    const int found = g.players.index_of(p->name);
    auto at = found >= 0 && g.players[static_cast<std::size_t>(found)] == p
                  ? g.players.begin() + found
                  : std::find(g.players.begin(), g.players.end(), p);
    if (at == g.players.end()) {
      p->voice_upkept = false;
      return true;
    }
    present.emplace_back(static_cast<std::size_t>(at - g.players.begin()), std::move(p));
    return false;
  });
  std::sort(present.begin(), present.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::shared_ptr<player>> players;
  players.reserve(present.size());
  for (auto& [index, p] : present) players.push_back(std::move(p));
  return players;
}

// After the pass: those whose streams are both at rest leave the list.
void drop_players_at_rest() {
  std::erase_if(upkept_players(), [](const std::weak_ptr<player>& weak) {
    const std::shared_ptr<player> p = weak.lock();
    if (!p || !at_rest(chat_stream(*p)) || !at_rest(community_stream(*p))) return false;
    p->voice_upkept = false;
    return true;
  });
}

// One stream of every listed player: clearing, giving back, then zones for
// the streams that hold a source. True when a zone effect was attached.
bool upkeep(const std::vector<std::shared_ptr<player>>& players, voice_stream (*stream_of)(player&),
            stream_effect (*effect_of)(player&)) {
  for (const std::shared_ptr<player>& p : players) {
    const voice_stream s = stream_of(*p);
    drop_stale_frames(s);
    give_back_if_played_out(*p, s, effect_of(*p));
    if (holds_source(s) && zone_effect_steps(p, s, effect_of(*p))) return true;
  }
  return false;
}

// The players whose streams hold a source (and, until the next upkeep,
// some that gave theirs back or left): what follows the listener's moves
// and what the sources kept for voices are counted over. Frame thread.
std::vector<std::weak_ptr<player>>& voiced_players() {
  static std::vector<std::weak_ptr<player>> voiced;
  return voiced;
}

void note_voiced(const std::shared_ptr<player>& p) {
  auto& voiced = voiced_players();
  for (const auto& weak : voiced)
    if (weak.lock() == p) return;
  voiced.push_back(p);
}

// Once a second, with the upkeep's own walk: only those listed now whose
// streams hold a source stay.
void refresh_voiced(const std::vector<std::shared_ptr<player>>& players) {
  auto& voiced = voiced_players();
  voiced.clear();
  for (const auto& p : players)
    if (holds_source(chat_stream(*p)) || holds_source(community_stream(*p))) voiced.push_back(p);
}

}  // namespace

void reserve_voice_sources() {
  int held = 0;
  for (const auto& weak : voiced_players()) {
    const std::shared_ptr<player> p = weak.lock();
    if (!p) continue;
    held += holds_source(chat_stream(*p)) ? 1 : 0;
    held += holds_source(community_stream(*p)) ? 1 : 0;
  }
  reserve_sources(held + 2);
}

void position_voiced_players() {
  for (const auto& weak : voiced_players())
    if (const std::shared_ptr<player> p = weak.lock()) p->position_voicechat_sound();
}

void voice_stream_in_use(const std::shared_ptr<player>& p, bool community) {
  if (!p) return;
  list_for_upkeep(p);
  const voice_stream s = community ? community_stream(*p) : chat_stream(*p);
  {
    std::lock_guard lock(s.lock);
    if (s.src && s.buf) return;
  }
  reserve_voice_sources();
  if (!make_stream_objects(s)) return;
  note_voiced(p);
  p->position_voicechat_sound();
  zone_effect_steps(p, s, community ? community_effect(*p) : chat_effect(*p));
}

bool voice_sources_and_zones() {
  if (gm.altimer.elapsed() <= 1000) return false;
  gm.altimer.restart();
  const std::vector<std::shared_ptr<player>> players = upkept_in_list_order();
  refresh_voiced(players);
  reserve_voice_sources();
  release_zone_effects_of_departed();
  const bool attached =
      upkeep(players, chat_stream, chat_effect) || upkeep(players, community_stream, community_effect);
  drop_players_at_rest();
  return attached;
}
