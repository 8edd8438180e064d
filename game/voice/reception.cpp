#include "game/voice/reception.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/util/utf8.h"
#include "engine/world/player.h"
#include "engine/world/player_list.h"
#include "game/voice/playback_thread.h"
#include "game/voice/voice_stream.h"
#include "game/world/players.h"
#include "game/world/voice_sources.h"
#include "globals/globals.h"

namespace {

// The players last heard talking, by name, so that a voice frame finds its
// speaker without a walk over a crowd of silent players. A record taken out
// of the list (or out of a match that ended) has its voice stopped: such a
// one is looked up afresh.
std::shared_ptr<player> speaker_named(const std::string& name) {
  static std::unordered_map<std::string, std::weak_ptr<player>> talkers;
  if (const auto it = talkers.find(name); it != talkers.end()) {
    if (auto p = it->second.lock(); p && !p->voice_stop && p->name == name) return p;
    talkers.erase(it);
  }
  const int index = get_player_index(name);
  if (index < 0) return nullptr;
  std::shared_ptr<player> p = g.players[static_cast<std::size_t>(index)];
  if (talkers.size() >= max_players) talkers.clear();  // only departed ones can make it so many
  talkers.emplace(name, p);
  return p;
}

void route_frame(std::optional<std::string>& slot, int reception, bool community) {
  std::optional<std::string> taken;
  taken.swap(slot);  // the slot ends empty whatever becomes of the frame
  if (!taken || reception == 0) return;
  std::string& frame = *taken;
  // The name ends at the first blank; the packet is everything after that
  // one blank, blanks included. A frame without a blank is all name.
  const auto blank = frame.find(' ');
  const std::string name = frame.substr(0, blank);
  if (!is_utf8(name)) return;  // no player can have such a name
  const std::size_t packet_size = blank == std::string::npos ? frame.size() : frame.size() - blank - 1;
  if (packet_size > max_voice_packet_bytes) return;
  std::string packet = blank == std::string::npos ? std::move(frame) : frame.substr(blank + 1);
  const std::shared_ptr<player> p = speaker_named(name);
  if (!p) return;
  const voice_stream s = community ? community_stream(*p) : chat_stream(*p);
  {
    std::lock_guard lock(s.lock);
    s.queue.push_back(std::move(packet));
    s.spent = false;
  }
  voice_stream_in_use(p, community);
  voice_queued(p);
}

}  // namespace

void play_for_voicechat() { route_frame(g.vcdata, g.voicechat, false); }
void play_for_voicechat2() { route_frame(g.vcdata2, g.voicechat2, true); }
