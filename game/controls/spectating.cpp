#include "game/controls/spectating.h"

#include <SDL.h>

#include <algorithm>

#include "engine/input/events.h"
#include "engine/world/player.h"
#include "game/request_text.h"
#include "game/world/players.h"
#include "globals/globals.h"

namespace {

bool has_friend(const player& p, const std::string& name) {
  return std::find(p.friendlist.begin(), p.friendlist.end(), name) != p.friendlist.end();
}

// Walks the player list from the watched player's own place, one step at
// a time in `step`'s direction, and asks to watch the first candidate.
// On the two partner maps a candidate must count the spectator as a
// friend, and players on the partner map count too; the partner rules do
// not pass over the watched player himself.
void walk(int step) {
  if (g.watching.empty()) return;
  int i = get_player_index(g.watching);
  if (i <= -1) return;
  const bool partner_maps = g.mapname == "helicopter" || g.mapname == "massacre_in_the_city";
  const bool backwards = step < 0;
  for (; i >= 0 && i < static_cast<int>(g.players.size()); i += step) {
    const player& p = *g.players[static_cast<std::size_t>(i)];
    if (partner_maps && !has_friend(p, g.name)) continue;
    const bool not_self = p.name != g.name;
    const bool partner_ok = !backwards || not_self;
    if ((p.map == g.mapname && p.name != g.watching && not_self) ||
        (g.mapname == "helicopter" && p.map == "massacre_in_the_city" && partner_ok) ||
        (g.mapname == "massacre_in_the_city" && p.map == "helicopter" && partner_ok)) {
      send_request("matchwatch " + p.name);
      return;
    }
  }
}

}  // namespace

frame_step watch_previous_player(const std::shared_ptr<frame_closure>&) {
  if (key_pressed(SDLK_LEFT)) walk(-1);
  return frame_step::go_on;
}

frame_step watch_next_player(const std::shared_ptr<frame_closure>&) {
  if (key_pressed(SDLK_RIGHT)) walk(1);
  return frame_step::go_on;
}
