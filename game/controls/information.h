#pragma once

#include <string>

#include "game/controls/kalvoraloop.h"

// Keys that tell the player about the game: spoken at once from the state
// (area, coordinates) or asked of the server (message of the day, ping,
// beacon, health, ammunition, score, weapon information). None ends the
// frame.

// Z without Shift and Alt: the current area.
frame_step current_area(const std::shared_ptr<frame_closure>& closure);
// F1 message of the day, F2 ping, F3 beacon.
frame_step server_info_keys(const std::shared_ptr<frame_closure>& closure);
// H: health.
frame_step health_request(const std::shared_ptr<frame_closure>& closure);
// X without Alt outside the lobby: ammunition of either hand; Y: score.
frame_step ammo_and_score(const std::shared_ptr<frame_closure>& closure);
// Backquote while not spectating: weapon information of either hand.
frame_step weapon_information(const std::shared_ptr<frame_closure>& closure);
// C without Shift, or the controller's coordinates button: coordinates.
frame_step coordinates_keys(const std::shared_ptr<frame_closure>& closure);

// "x, y, z" of the own position, each rounded to a whole number (a half to
// the even neighbour).
std::string coordinates_text();
