/*
 * Turns keys and one controller button into changes of local settings or short requests to the
 * server. Each handler tests its own keys, modifiers and state in g, and none depends on another
 * having run. Sonar, map music and master volume are changed in g first and then written out
 * through save_settings, so a saved file holds the new value.
 */
#include "game/controls/request_keys.h"

#include <SDL.h>

#include "engine/input/events.h"
#include "engine/input/key_hold.h"
#include "engine/sound/sound.h"
#include "engine/speech/miscellaneous.h"
#include "engine/speech/speech.h"
#include "game/controls/joystick_queries.h"
#include "game/controls/modifiers.h"
#include "game/menus/translation_menus.h"
#include "game/request_text.h"
#include "globals/globals.h"

namespace {

// The hook may be unset; the setting then still changes for this run but is not written.
void save_settings() {
  if (g.writeprefs) g.writeprefs();
}

// A master-volume step: the new gain goes to the listener, is saved, and
// the step is heard.
void apply_master_volume() {
  // The clamp keeps a negative g.mastervolume from reaching the listener as a gain. With no
  // listener the step is still saved and heard.
  if (listener) listener->_set_gain(static_cast<float>(std::max(g.mastervolume, 0.0)));
  save_settings();
  g.p.play_stationary("menumove2.ogg", false);
}

}  // namespace

frame_step sonar_key(const std::shared_ptr<frame_closure>&) {
  if (!key_pressed(SDLK_F7)) return frame_step::go_on;
  // A value other than 0 or 1 is left as it is and nothing is spoken, but the settings are saved
  // all the same.
  if (g.sonar == 0) {
    g.sonar = 1;
    speak("sonar on");
  } else if (g.sonar == 1) {
    g.sonar = 0;
    speak("sonar off");
  }
  save_settings();
  return frame_step::go_on;
}

frame_step accounts_request(const std::shared_ptr<frame_closure>&) {
  if (!shift_is_down() || !key_pressed(SDLK_p)) return frame_step::go_on;
  // While another player is being watched neither branch runs and the key stays silent. The
  // refusal ends when leave_refusal_over clears g.cannotexit.
  if (g.watching.empty() && !g.cannotexit) {
    send_request("accounts");
  } else if (g.watching.empty()) {
    speak("You cannot do this after hit");
  }
  return frame_step::go_on;
}

frame_step map_music_volume(const std::shared_ptr<frame_closure>&) {
  if (!shift_is_down()) return frame_step::go_on;
  // Page Up wins if both keys repeat in one frame. The running value is kept in
  // g.mapmusicoldversion and copied to the sound from there, not read back from the sound.
  if (g.kpgup.pressing()) {
    g.mapmusicoldversion += 1;
  } else if (g.kpgdn.pressing()) {
    g.mapmusicoldversion -= 1;
  } else {
    return frame_step::go_on;
  }
  g.mapmusic.volume = g.mapmusicoldversion;
  save_settings();
  return frame_step::go_on;
}

frame_step build_request(const std::shared_ptr<frame_closure>&) {
  if (alt_is_down() && key_pressed(SDLK_p)) send_request("build");
  return frame_step::go_on;
}

frame_step menu_requests(const std::shared_ptr<frame_closure>&) {
  if (key_pressed(SDLK_F5)) send_request("friendpm");
  if (key_pressed(SDLK_F11)) send_request("selectchannel");
  if (key_pressed(SDLK_F6)) send_request("playermenu");
  if (key_pressed(SDLK_F10)) {
    // An unset hook is treated like an empty text, so the clipboard is left alone in both cases.
    const std::string text = g.last_spoken_text ? g.last_spoken_text() : std::string();
    if (text.empty()) {
      speak("Nothing spoken yet.");
    } else {
      clipboard_copy_text(text);
      speak(text + " copied to clipboard.");
    }
  }
  return frame_step::go_on;
}

frame_step wakeup_request(const std::shared_ptr<frame_closure>&) {
  if (key_pressed(SDLK_t)) send_request("wakeup");
  return frame_step::go_on;
}

// The gain is stepped by adding and subtracting 0.1 and compared as
// written, so eleven steps down from 1.1 reach silence (about 1e-16) and
// eleven steps up come back to exactly 1.1.
frame_step master_volume(const std::shared_ptr<frame_closure>&) {
  if (key_holding(SDLK_END) && !shift_is_down()) {
    // A step is taken only from 0.1 or more. The step that lands below 0.1 speaks the notice and
    // still goes through apply_master_volume; further repeats only speak it.
    if (g.mastervolume < 0.1) {
      speak("game sounds muted");
    } else {
      g.mastervolume -= 0.1;
      // Both values move by the same amount, so the distance between them is kept.
      g.mastervolume2 -= 0.1;
      if (g.mastervolume < 0.1) speak("game sounds muted");
      apply_master_volume();
    }
  }
  if (key_holding(SDLK_HOME) && !shift_is_down()) {
    // The limit is tested before the step, so a start at 1.05 goes once more, to about 1.15, and
    // is refused from then on.
    if (g.mastervolume >= 1.1) {
      speak("max volume");
    } else {
      g.mastervolume += 0.1;
      g.mastervolume2 += 0.1;
      if (g.mastervolume == 1.1) speak("max volume");
      apply_master_volume();
    }
  }
  return frame_step::go_on;
}

frame_step controller_game_menu(const std::shared_ptr<frame_closure>&) {
  if (joystick_button_pressed(jcontrol_button("gamemenu"))) send_request("gamemenu");
  return frame_step::go_on;
}

frame_step game_menu_request(const std::shared_ptr<frame_closure>&) {
  if (!key_pressed(SDLK_o)) return frame_step::go_on;
  send_request("gamemenu");
  return frame_step::end_frame;
}

frame_step team_info_and_languages(const std::shared_ptr<frame_closure>&) {
  if (!key_pressed(SDLK_l)) return frame_step::go_on;
  // With both modifiers held Alt wins, so sendtransmenu is reached by Shift alone.
  if (!alt_is_down() && !shift_is_down()) {
    send_request("matchteaminfo");
  } else if (alt_is_down()) {
    buffertransmenu();
  } else {
    sendtransmenu();
  }
  return frame_step::go_on;
}
