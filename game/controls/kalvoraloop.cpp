#include "game/controls/kalvoraloop.h"

#include <SDL.h>

#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "engine/input/events.h"
#include "game/controls/aim.h"
#include "game/controls/buffer_keys.h"
#include "game/controls/camera.h"
#include "game/controls/chat.h"
#include "game/controls/enter_keys.h"
#include "game/controls/firing.h"
#include "game/controls/information.h"
#include "game/controls/inventory_keys.h"
#include "game/controls/joystick_queries.h"
#include "game/controls/media_keys.h"
#include "game/controls/movement.h"
#include "game/controls/posture.h"
#include "game/controls/rain.h"
#include "game/controls/request_keys.h"
#include "game/controls/spectating.h"
#include "game/controls/tracking_keys.h"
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

namespace {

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
    sonar_key,
    weapon_action_requests,
    aim_ceiling,
    tracking_in_lobby,
    stand_up_done,
    quick_turns,  // (ends)
    accounts_request,
    shift_one,  // (ends)
    leave_refusal_over,
    step_interval_after_vehicle,
    out_of_wall,  // (ends)
    server_menu_stack,
    weapon_switch_ready,
    fast_walk_rule,
    inventory_category,
    map_music_volume,
    voice_chat_keys,
    community_voice_keys,
    next_weapon,  // (ends)
    previous_weapon,  // (ends)
    punch_key,
    feet_key,
    world_update,
    mouse_turning,
    signs_and_doors,
    build_request,
    look_around_camera,
    current_area,
    server_info_keys,
    first_hand_slots,  // (ends)
    second_hand_slots,  // (ends)
    store_slots,
    admin_message,
    media_player_keys,
    video_search_key,
    reply_message,
    menu_requests,
    favourite_item,
    wakeup_request,
    second_favourite_item,
    team_message,
    inventory_cycling,
    enter_actions,
    message_action_menu,
    drop_item,
    first_hand_fire,  // (ends)
    second_hand_fire,  // (ends)
    throw_keys,
    jump_key,
    master_volume,
    health_request,
    inventory_menu_key,
    command_line,
    toggle_buffer_mute,
    map_message,
    group_keys,
    controller_game_menu,
    public_chat,
    game_menu_request,
    buffer_moves,
    tracking_keys,
    team_info_and_languages,
    ammo_and_score,
    weapon_information,
    sit_or_stand,
    reload_keys,
    leave_the_match,
    carry_out_confirmed_leave,
    coordinates_keys,
    copy_message,
    watch_previous_player,
    fine_turns_first,
    watch_next_player,
    fine_turns_second,
    coarse_turns,
    aim_back_to_level,
    aim_up,
    duck_or_unduck,
    aim_down,
    facing_report,
    climb_and_walk,
};

// The handlers that act only on what the player does: each is gated on a
// key, mouse button or wheel event of this frame, a key or button held, or
// the controller. In a frame that brought none of that (and no controller
// is attached) each would only find so and go on; an idle match has about
// a hundred frames a second of them, so they are not asked. Whatever is
// timed, follows the world or keeps state across frames (key repeats, the
// wheel's flags, releases) is not listed and runs in every frame.
constexpr frame_handler input_only_handlers[] = {
    aim_mode_toggle, bike_steer_left, bike_steer_right, bike_horn, bike_move_on, bike_get_off, sonar_key,
    weapon_action_requests, quick_turns, accounts_request, shift_one, inventory_category, punch_key, feet_key,
    build_request, current_area, server_info_keys, first_hand_slots, second_hand_slots, store_slots,
    admin_message, reply_message, menu_requests, favourite_item, wakeup_request, second_favourite_item,
    team_message, inventory_cycling, enter_actions, message_action_menu, drop_item, first_hand_fire,
    second_hand_fire, throw_keys, jump_key, health_request, inventory_menu_key, command_line,
    toggle_buffer_mute, map_message, group_keys, controller_game_menu, public_chat, game_menu_request,
    buffer_moves, team_info_and_languages, ammo_and_score, weapon_information, sit_or_stand, reload_keys,
    leave_the_match, coordinates_keys, copy_message, watch_previous_player, watch_next_player, coarse_turns,
    facing_report,
};

// Marked once at start: the sanitizers' builds do not let the compiler
// compare two functions' addresses while it compiles.
const std::array<bool, std::size(frame_handlers)> input_only = [] {
  std::array<bool, std::size(frame_handlers)> marks{};
  for (std::size_t i = 0; i < std::size(frame_handlers); ++i)
    for (frame_handler h : input_only_handlers) marks[i] = marks[i] || frame_handlers[i] == h;
  return marks;
}();

}  // namespace

std::span<const frame_handler> frame_handler_order() { return frame_handlers; }

std::span<const frame_handler> input_only_frame_handlers() { return input_only_handlers; }

void kalvoraloop() {
  const auto closure = std::make_shared<frame_closure>();
  process_events();
  const bool quiet = input_quiet() && !g.stick.connected();
  for (std::size_t i = 0; i < std::size(frame_handlers); ++i) {
    if (quiet && input_only[i]) continue;
    if (frame_handlers[i](closure) == frame_step::end_frame) return;
  }
}
