// The order of the frame's handler groups. Most groups let the later ones
// act in the same frame, so the order decides what the player hears and
// the server receives first when several keys or states meet in one
// frame; two groups that act seldom could change places unnoticed by any
// test of their keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/controls/aim.h"
#include "game/controls/buffer_keys.h"
#include "game/controls/camera.h"
#include "game/controls/chat.h"
#include "game/controls/enter_keys.h"
#include "game/controls/firing.h"
#include "game/controls/information.h"
#include "game/controls/inventory_keys.h"
#include "game/controls/kalvoraloop.h"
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
#include "game/voice/voice_keys.h"

namespace {

// One group of the frame: what triggers it and the handlers that carry it
// out (a group of two keys that never act together may be two handlers, in
// either order).
struct group {
  // Used only in the failure trace, not compared with anything, so a wrong text here does not fail
  // the test.
  const char* trigger;
  // The handlers of one group must stand next to each other in the frame's order. Their order
  // within the group is free, but a handler of another group between them fails the test.
  std::vector<frame_handler> handlers;
};

// The rows are the expected order, read from top to bottom. A handler added to the frame needs a
// row, or a place in an existing one, at the matching position. Where one key serves two groups,
// the row decides which acts first: Backspace reaches wall_grab long before drop_item. The two
// fine-turning groups stay separate rows because watch_next_player runs between them, and one
// joint row would not match. Firing has a row for each hand, so that the first hand's request goes
// out before the second's.
const std::vector<group> groups = {
    {"Alt+F: angle or step aiming", {aim_mode_toggle}},
    {"bike: steer left", {bike_steer_left}},
    {"bike: steer right", {bike_steer_right}},
    {"bike: horn", {bike_horn}},
    {"bike: move on", {bike_move_on}},
    {"bike: get off", {bike_get_off}},
    {"auto-tracking beeps", {auto_tracking_beeps}},
    {"rain fade-in and volume steps", {rain_volume_steps}},
    {"Backspace in a jump: hold on to a wall", {wall_grab}},
    {"rain paused in the lobby", {rain_in_lobby}},
    {"weapon-turn sound", {weapon_turn_sound}},
    {"ground contact ends the parachute and falling loops", {ground_contact}},
    {"rain loop for the position", {rain_loop_for_position}},
    {"moving sounds of the map", {moving_sounds}},
    {"reverb slot of the rain loop", {rain_reverb}},
    {"F7: sonar", {sonar_key}},
    {"Shift with a Control key: weapon actions", {weapon_action_requests}},
    {"vertical aim within its maximum", {aim_ceiling}},
    {"tracking dropped in the lobby", {tracking_in_lobby}},
    {"stand-up completed", {stand_up_done}},
    {"Alt: quick turns", {quick_turns}},
    {"Shift+P: accounts", {accounts_request}},
    {"Shift+1: second hand feet or unequip", {shift_one}},
    {"end of the leave refusal after a hit", {leave_refusal_over}},
    {"step interval after a vehicle", {step_interval_after_vehicle}},
    {"out of a wall tile", {out_of_wall}},
    {"server-menu stack cleared", {server_menu_stack}},
    {"weapon-switch timer with the hat centred", {weapon_switch_ready}},
    {"fast-walk rule", {fast_walk_rule}},
    {"Alt+1..5: inventory category", {inventory_category}},
    {"Shift+Page Up/Down: map music volume", {map_music_volume}},
    {"V: voice chat", {voice_chat_keys}},
    {"B: community voice chat", {community_voice_keys}},
    {"wheel or hat up and down: weapon cycling", {next_weapon, previous_weapon}},
    {"1: punch", {punch_key}},
    {"Shift+Alt+1: feet in the second hand", {feet_key}},
    {"the world update", {world_update}},
    {"mouse turning", {mouse_turning}},
    {"signs and doors", {signs_and_doors}},
    {"Alt+P: builder", {build_request}},
    {"G: look-around camera", {look_around_camera}},
    {"Z: current area", {current_area}},
    {"F1, F2, F3", {server_info_keys}},
    {"2..0: draw into the first hand", {first_hand_slots}},
    {"Shift+Alt+2..0: draw into the second hand", {second_hand_slots}},
    {"Shift+2..0: store the drawn weapon", {store_slots}},
    {"F4: admin message", {admin_message}},
    {"media player keys", {media_player_keys}},
    {"F9: video search", {video_search_key}},
    {"K: reply", {reply_message}},
    {"F5, F11, F6, F10", {menu_requests}},
    {"U: favourite item", {favourite_item}},
    {"T: wake-up", {wakeup_request}},
    {"Y: second favourite item", {second_favourite_item}},
    {"J: team message", {team_message}},
    {"Tab and controller: inventory cycling", {inventory_cycling}},
    {"Enter: Enter actions", {enter_actions}},
    {"Delete: action menu on the message", {message_action_menu}},
    {"Backspace: drop an item", {drop_item}},
    {"first-hand fire", {first_hand_fire}},
    {"second-hand fire", {second_hand_fire}},
    {"Shift or Alt+Space: throw", {throw_keys}},
    {"Space: jump", {jump_key}},
    {"End, Home: master volume", {master_volume}},
    {"H: health", {health_request}},
    {"I: inventory menu", {inventory_menu_key}},
    {"equals: admin command line", {command_line}},
    {"backslash: buffer mute with Shift, else map message", {toggle_buffer_mute, map_message}},
    {"apostrophe: groups and communities", {group_keys}},
    {"controller game-menu button", {controller_game_menu}},
    {"slash: who is online or public chat", {public_chat}},
    {"O: game menu", {game_menu_request}},
    {"brackets, comma, period: message buffers", {buffer_moves}},
    {"tracking keys", {tracking_keys}},
    {"L: team information and languages", {team_info_and_languages}},
    {"X, Y: ammunition and score", {ammo_and_score}},
    {"backquote: weapon information", {weapon_information}},
    {"Shift or Alt+Z: stand up or sit down", {sit_or_stand}},
    {"reload or unload", {reload_keys}},
    {"Escape: leave the match", {leave_the_match}},
    {"confirmed leave carried out", {carry_out_confirmed_leave}},
    {"C: coordinates, Shift+C: copy", {coordinates_keys, copy_message}},
    {"Left while spectating: previous player", {watch_previous_player}},
    {"Shift with turn keys: fine turning", {fine_turns_first}},
    {"Right while spectating: next player", {watch_next_player}},
    {"Shift with turn keys: fine turning, second group", {fine_turns_second}},
    {"turn keys: coarse turning", {coarse_turns}},
    {"vertical aim back to level in the lobby", {aim_back_to_level}},
    {"Up or W: aim up", {aim_up}},
    {"Alt+X: duck or unduck", {duck_or_unduck}},
    {"Down or S: aim down", {aim_down}},
    {"F: facing report", {facing_report}},
    {"movement: climbing, then walking", {climb_and_walk}},
};

}  // namespace

// Walks the table and the frame's flat list of handlers side by side, using up as many handlers
// per row as the row names. The two counts drift apart at the rows with two handlers: world_update
// is group 37 but the 38th handler, because weapon cycling before it takes two places.
TEST(frame_order, the_frame_runs_its_93_groups_in_their_order) {
  // Guards the table itself. If a handler vanished from both the frame and the table, the walk
  // below would still match; this count would not. It changes together with the number in the
  // test's name when a group is added or removed.
  ASSERT_EQ(groups.size(), 93u);
  const auto order = frame_handler_order();
  // Index of the first handler not yet matched. It starts at 0, and with three rows of two
  // handlers among the 93 it ends at 96.
  std::size_t at = 0;
  for (std::size_t row = 0; row < groups.size(); ++row) {
    const group& want = groups[row];
    // Rows are counted from 1 in the trace, so the first reads "group 1: Alt+F: angle or step
    // aiming".
    SCOPED_TRACE(testing::Message() << "group " << row + 1 << ": " << want.trigger);
    // Has to come before the comparison, which reads as many handlers from the order as the row
    // holds and would run past its end if fewer were left. It stops the test instead of going on,
    // for the same reason.
    ASSERT_LE(at + want.handlers.size(), order.size()) << "the frame ends too soon";
    // Accepts the row's handlers in either order: next_weapon and previous_weapon may swap, but
    // punch_key may not move in between. A mismatch ends the test at once, since one missing or
    // extra handler would shift the rows after it and bury the real cause under further failures.
    // The position in the message counts handlers, not groups.
    ASSERT_TRUE(std::is_permutation(want.handlers.begin(), want.handlers.end(), order.begin() + at))
        << "the frame runs another group at position " << at + 1;
    // Moves on by the size of the row, not by one: weapon cycling starts at index 33 and takes two
    // places, so punch_key is looked for at index 35.
    at += want.handlers.size();
  }
  // The loop proves only that the order begins with these groups. Handlers added after
  // climb_and_walk would go unnoticed without this comparison of the lengths.
  EXPECT_EQ(at, order.size()) << "the frame runs more than its groups";
}
