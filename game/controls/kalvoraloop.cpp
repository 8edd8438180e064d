#include "game/controls/kalvoraloop.h"

#include <SDL.h>

#include <utility>

#include "engine/input/events.h"
#include "game/controls/aim.h"
#include "game/controls/firing.h"
#include "game/controls/joystick_queries.h"
#include "game/controls/movement.h"
#include "game/controls/posture.h"
#include "game/controls/rain.h"
#include "game/controls/turning.h"
#include "game/controls/upkeep.h"
#include "game/controls/vehicle_keys.h"
#include "game/controls/weapon_cycling.h"
#include "game/controls/weapon_slots.h"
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
    aim_mode_toggle,  // (ends)
    bike_steer_left,  // (ends)
    bike_steer_right,  // (ends)
    bike_horn,  // (ends)
    bike_move_on,  // (ends)
    bike_get_off,  // (ends)
    auto_tracking_beeps,
    rain_volume_steps,
    wall_grab,
    rain_in_lobby,
    weapon_turn_sound,  // (ends)
    ground_contact,
    rain_loop_for_position,
    moving_sounds,
    rain_reverb,  // (ends)
    // Not built yet: F7 sonar on/off.
    weapon_action_requests,
    aim_ceiling,
    tracking_in_lobby,
    stand_up_done,
    quick_turns,  // (ends)
    // Not built yet: Shift+P accounts request.
    shift_one,  // (ends)
    leave_refusal_over,
    step_interval_after_vehicle,
    out_of_wall,  // (ends)
    server_menu_stack,
    weapon_switch_ready,
    fast_walk_rule,
    // Not built yet: Alt without Shift, 1 to 5: inventory category.
    // Not built yet: Shift with Page Up/Down repeating: map music volume.
    voice_chat_keys,
    community_voice_keys,
    next_weapon,  // (ends)
    previous_weapon,  // (ends)
    punch_key,
    feet_key,
    world_update,
    mouse_turning,
    signs_and_doors,
    // Not built yet: Alt+P builder request.
    // Not built yet: G held: look-around camera; G up: camera back (ends).
    // Not built yet: Z without Shift and Alt: current area.
    // Not built yet: F1, F2, F3: message of the day, ping, beacon.
    first_hand_slots,  // (ends)
    second_hand_slots,  // (ends)
    store_slots,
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
    first_hand_fire,  // (ends)
    second_hand_fire,  // (ends)
    throw_keys,
    jump_key,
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
    sit_or_stand,
    reload_keys,
    leave_the_match,
    carry_out_confirmed_leave,
    // Not built yet: C or controller coordinates button.
    // Not built yet: Left while spectating: previous player.
    fine_turns_first,
    // Not built yet: Right while spectating: next player.
    fine_turns_second,
    coarse_turns,
    aim_back_to_level,
    aim_up,
    duck_or_unduck,
    aim_down,
    facing_report,
    climb_and_walk,
};

}  // namespace

void kalvoraloop() {
  const auto closure = std::make_shared<frame_closure>();
  process_events();
  for (frame_handler handler : frame_handlers) {
    if (handler(closure) == frame_step::end_frame) return;
  }
}
