#include "game/controls/kalvoraloop.h"

#include <SDL.h>

#include <utility>

#include "engine/input/events.h"
#include "game/controls/joystick_queries.h"
#include "game/startup/leaving.h"
#include "game/startup/match_reset.h"
#include "game/voice/voice_keys.h"
#include "game/world/mainloop.h"
#include "globals/globals.h"
#include "globals/unwind.h"

namespace {

using closure_ref = const std::shared_ptr<frame_closure>&;

frame_step world_update(closure_ref) {
  mainloop();
  return frame_step::go_on;
}

// Escape, or the controller hat pushed left, while not jumping. A player
// who falls and watches nobody cannot leave mid-air: the frame just ends.
frame_step leave_the_match(closure_ref) {
  const bool hat_left = g.stick.connected() && g.stick.get_hat(0) == std::pair{-1, 0};
  if (!(key_pressed(SDLK_ESCAPE) || hat_left) || g.jumping) return frame_step::go_on;
  if (g.watching.empty() && g.falling) return frame_step::end_frame;
  // One push of the hat must not also answer the question.
  waitjoyhat();
  exitfunction();
  return frame_step::go_on;
}

// Runs on every frame that gets here, so a leave confirmed in a menu or in
// an earlier frame is carried out too. The account screen is shown from the
// top level, not from inside this frame: the frame loop is unwound first,
// so leaving and entering again never deepens the call stack.
frame_step carry_out_confirmed_leave(closure_ref) {
  if (g.xtimer.elapsed() > 0 && g.x) {
    reset();
    throw unwind_to_account_screen{};
  }
  return frame_step::go_on;
}

// The handler groups of one frame, in the order they run. Groups that
// other parts of the game bring are listed in their places; each takes its
// slot when it is built. "(ends)" marks groups that can end the frame.
constexpr frame_handler frame_handlers[] = {
    // Not built yet: Alt+F switches angle/step aiming (ends).
    // Not built yet: on a bike: A or Left steers left (ends); D or Right
    //   steers right (ends); Space horn (ends); Up held with G up moves on
    //   (ends); Escape leaves the bike (ends).
    // Not built yet: upkeep: auto-tracking beeps.
    // Not built yet: upkeep: rain fade-in and rain volume steps.
    // Not built yet: Backspace during a jump holds on to a wall / lets go.
    // Not built yet: upkeep: rain paused in the lobby, resumed outside.
    // Not built yet: upkeep: weapon-turn sound after a change of facing (ends).
    // Not built yet: upkeep: ground contact ends parachute and falling loops.
    // Not built yet: upkeep: rain loop reloaded when its sound changes.
    // Not built yet: upkeep: moving sounds of the map.
    // Not built yet: upkeep: reverb slot of the rain loop (ends).
    // Not built yet: F7 sonar on/off.
    // Not built yet: Shift with a Control key: weapon action requests.
    // Not built yet: upkeep: vertical aim held within its maximum.
    // Not built yet: upkeep: tracking dropped in the lobby.
    // Not built yet: upkeep: stand-up completed after 1400 ms.
    // Not built yet: Alt: quick turns by 180 degrees (ends).
    // Not built yet: Shift+P accounts request.
    // Not built yet: Shift+1 (with or without Alt): second hand feet or unequip (ends).
    // Not built yet: upkeep: end of the leave refusal after a hit.
    // Not built yet: upkeep: step interval restored after a vehicle.
    // Not built yet: upkeep: player moved out of a wall tile (ends).
    // Not built yet: upkeep: server-menu stack cleared.
    // Not built yet: upkeep: weapon-switch timer readied, hat centred.
    // Not built yet: upkeep: fast-walk rule.
    // Not built yet: Alt without Shift, 1 to 5: inventory category.
    // Not built yet: Shift with Page Up/Down repeating: map music volume.
    voice_chat_keys,
    community_voice_keys,
    // Not built yet: wheel or hat up/down: weapon cycling (ends).
    // Not built yet: 1 without Shift and Alt: punch.
    // Not built yet: Shift+Alt+1: feet in the second hand.
    world_update,
    // Not built yet: mouse turning.
    // Not built yet: upkeep: signs and doors of the map.
    // Not built yet: Alt+P builder request.
    // Not built yet: G held: look-around camera; G up: camera back (ends).
    // Not built yet: Z without Shift and Alt: current area.
    // Not built yet: F1, F2, F3: message of the day, ping, beacon.
    // Not built yet: number keys into the first hand (ends).
    // Not built yet: Shift+Alt number keys into the second hand (ends).
    // Not built yet: Shift number keys store the drawn weapon.
    // Not built yet: F4 admin message (ends).
    // Not built yet: media player keys.
    // Not built yet: F9 video search.
    // Not built yet: K reply to the last private message (uses the closure).
    // Not built yet: F5, F11, F6, F10 requests and copy of the last spoken text.
    // Not built yet: U favourite item.
    // Not built yet: T wake-up request.
    // Not built yet: Y second favourite item.
    // Not built yet: J team message (ends).
    // Not built yet: controller inventory buttons, Tab: inventory cycling.
    // Not built yet: Enter actions.
    // Not built yet: Delete: action menu on the current message (ends).
    // Not built yet: Backspace or controller drop button: drop an item.
    // Not built yet: first-hand fire (ends).
    // Not built yet: second-hand fire (ends).
    // Not built yet: Space with Shift or Alt: throw a weapon.
    // Not built yet: Space or controller jump button: jump.
    // Not built yet: End/Home repeating without Shift: master volume.
    // Not built yet: H health request.
    // Not built yet: I (by scancode): inventory menu (ends).
    // Not built yet: equals key: admin command line (ends).
    // Not built yet: backslash: buffer mute or map message (ends).
    // Not built yet: apostrophe: group and community (ends).
    // Not built yet: controller game-menu button.
    // Not built yet: slash: who is online or public chat (ends).
    // Not built yet: O game menu request (ends).
    // Not built yet: brackets, comma, period: message buffers.
    // Not built yet: tracking keys.
    // Not built yet: L team information and translation menus.
    // Not built yet: X, Y: ammunition and score requests.
    // Not built yet: backquote: weapon information.
    // Not built yet: Shift/Alt+Z: stand up or sit down.
    // Not built yet: middle button, R, controller reload: reload or unload.
    leave_the_match,
    carry_out_confirmed_leave,
    // Not built yet: C or controller coordinates button.
    // Not built yet: Left while spectating: previous player.
    // Not built yet: Shift with turn keys repeating: fine turning.
    // Not built yet: Right while spectating: next player.
    // Not built yet: Shift with turn keys repeating: fine turning, second group.
    // Not built yet: turn keys: coarse turning.
    // Not built yet: upkeep: vertical aim back to level in the lobby.
    // Not built yet: Up or W repeating: aim up.
    // Not built yet: Alt+X duck or unduck; upkeep: forced unduck.
    // Not built yet: Down or S repeating: aim down.
    // Not built yet: F or controller facing button: facing report.
    // Not built yet: climbing down and up, then walking.
};

}  // namespace

void kalvoraloop() {
  const auto closure = std::make_shared<frame_closure>();
  process_events();
  for (frame_handler handler : frame_handlers) {
    if (handler(closure) == frame_step::end_frame) return;
  }
}
