#include "game/voice/reception.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/util/utf8.h"
#include "engine/world/player.h"
#include "game/voice/playback_thread.h"
#include "game/voice/voice_stream.h"
#include "game/world/players.h"
#include "game/world/voice_sources.h"
#include "globals/globals.h"

namespace {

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
  const int index = get_player_index(name);
  if (index < 0) return;
  const std::shared_ptr<player> p = g.players[static_cast<std::size_t>(index)];
  if (!p) return;
  const voice_stream s = community ? community_stream(*p) : chat_stream(*p);
  {
    std::lock_guard lock(s.lock);
    s.queue.push_back(std::move(packet));
    s.spent = false;
    // A stall is counted from the last frame that came (and the last batch
    // that played): frames that keep coming are an utterance under way,
    // however long the pause before it.
    s.clear_timer.restart();
  }
  voice_stream_in_use(p, community);
  voice_queued(p);
}

}  // namespace

void play_for_voicechat() { route_frame(g.vcdata, g.voicechat, false); }
void play_for_voicechat2() { route_frame(g.vcdata2, g.voicechat2, true); }
