/*
 * Answers information keys in two ways: area and coordinates are spoken at once from values in g,
 * while the rest send a short request to the server. The handlers do not depend on each other and
 * all let the frame go on. A shared rule withholds the watched player's location on two maps.
 */
#include "game/controls/information.h"

#include <SDL.h>

#include <cmath>

#include "engine/input/events.h"
#include "engine/sound/theta.h"
#include "engine/speech/speech.h"
#include "game/controls/joystick_queries.h"
#include "game/controls/modifiers.h"
#include "game/request_text.h"
#include "globals/globals.h"

namespace {

// On these two maps a spectator may not learn where the watched player is.
bool watching_rule() {
  return (g.mapname == "massacre_in_the_city" || g.mapname == "helicopter") && !g.watching.empty();
}

// The default rounding mode rounds a half to the even neighbour.
std::string rounded(double value) { return number_text(std::nearbyint(value)); }

}  // namespace

// Here x and y come from g.mr and z from g.me. Values of 2.5, 3.5 and 0 read "2, 4, 0".
std::string coordinates_text() { return rounded(g.mr.x) + ", " + rounded(g.mr.y) + ", " + rounded(g.me.z); }

frame_step current_area(const std::shared_ptr<frame_closure>&) {
  // Z with Shift or Alt is ignored here.
  if (!key_pressed(SDLK_z) || shift_is_down() || alt_is_down()) return frame_step::go_on;
  if (watching_rule()) {
    speak("While watching someone on this map, you cannot look at their location");
  } else {
    speak("Current area: " + (g.currentloc.empty() ? std::string("unknown area") : g.currentloc));
  }
  return frame_step::go_on;
}

frame_step server_info_keys(const std::shared_ptr<frame_closure>&) {
  if (key_pressed(SDLK_F1)) send_request("motd");
  // While g.pinging is set a further F2 is ignored, so the timer of a running ping is not
  // restarted.
  if (key_pressed(SDLK_F2) && !g.pinging) {
    // The ping leaves from the listener's side, three tiles away.
    g.pingpool.play_extended_3d("misc128.ogg", g.me.x + 3, g.me.y, g.me.z, g.me.x, g.me.y, g.me.z, calculate_theta(0),
                                0, 0, 0, 0, 0, 0, false, 0.0, 0.0, 0.0, 150, false);
    g.pinging = true;
    // Started before the request is sent, so the measured time includes the sending.
    g.pingtimer.restart();
    send_request("ping");
  }
  if (key_pressed(SDLK_F3)) send_request("beacontoggle");
  return frame_step::go_on;
}

frame_step health_request(const std::shared_ptr<frame_closure>&) {
  if (key_pressed(SDLK_h)) send_request("healthcheck");
  return frame_step::go_on;
}

frame_step ammo_and_score(const std::shared_ptr<frame_closure>&) {
  // Shift picks the second hand's ammunition. The lobby and Alt conditions apply to X alone; Y
  // asks for the score on every map.
  if (key_pressed(SDLK_x) && g.mapname != "lobby" && !alt_is_down()) {
    send_request(shift_is_down() ? "ammocheck2" : "ammocheck");
  }
  if (key_pressed(SDLK_y)) send_request("myscorepoint");
  return frame_step::go_on;
}

frame_step weapon_information(const std::shared_ptr<frame_closure>&) {
  if (!g.watching.empty()) return frame_step::go_on;
  // Matching either the key's position or its character is enough, whichever the keyboard layout
  // provides.
  if (g.current_scancode == SDL_SCANCODE_GRAVE || key_pressed(SDLK_BACKQUOTE)) {
    send_request(shift_is_down() ? "weaponinfo2" : "weaponinfo");
  }
  return frame_step::go_on;
}

frame_step coordinates_keys(const std::shared_ptr<frame_closure>&) {
  if (key_pressed(SDLK_c) && !shift_is_down()) {
    // The rule is checked before the text is built, and the player hears why nothing is told.
    if (watching_rule()) {
      speak("While watching someone on this map, you cannot look at their coordinates.");
    } else {
      speak(coordinates_text());
    }
  }
  if (joystick_button_pressed(jcontrol_button("coordinates")) && !shift_is_down()) speak(coordinates_text());
  return frame_step::go_on;
}
