/*
 * Changes g.facing from keys, controller axis and mouse, and sends the server the new value after
 * each turn. Quick and coarse turns take their facing from key_turn and finish in turn_report,
 * while fine turns move by one_degree and send the facing themselves. g.qturn and g.usesub select
 * the key scheme for them all. Key and axis turns need g.can_move and nobody being watched; the
 * mouse checks only g.can_move.
 */
#include "game/controls/turning.h"

#include <SDL.h>

#include <string>

#include "engine/input/events.h"
#include "engine/input/key_hold.h"
#include "engine/speech/speech.h"
#include "engine/world/rotation.h"
#include "game/controls/joystick_queries.h"
#include "game/controls/modifiers.h"
#include "game/game_module.h"
#include "game/request_text.h"
#include "game/translate.h"
#include "game/world/aim_text.h"
#include "globals/globals.h"

namespace {

void send_facing() { send_request(request_text("facing", g.facing)); }

bool may_turn() { return g.can_move && g.watching.empty(); }

// The pattern with its first "%s" and its first "%d" replaced, as plain
// text: a text from a language file is never used as a format, and the
// values put in are not searched again.
std::string fill_placeholders(const std::string& pattern, const std::string& text, const std::string& number) {
  std::string out;
  out.reserve(pattern.size() + text.size() + number.size());
  bool text_done = false, number_done = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A "%" at the very end, another letter after it, or a second "%s" or "%d" falls through and
    // is copied as written. With "north" and "0", the pattern "%s at %d degrees" becomes "north at
    // 0 degrees".
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      const char kind = pattern[i + 1];
      if (kind == 's' && !text_done) {
        out += text;
        text_done = true;
        // Steps onto the letter; the loop's own increment then passes it.
        ++i;
        continue;
      }
      if (kind == 'd' && !number_done) {
        out += number;
        number_done = true;
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

// One degree either way. 360 is a value of its own: turning right goes
// 359, 360, 0 and turning left 1, 0, 360.
void one_degree(int step) {
  // Meant for steps of 1, since an overshoot is dropped and not carried: 359 plus 5 would give 0,
  // not 4.
  g.facing += step;
  if (g.facing > 360) g.facing = 0;
  if (g.facing < 0) g.facing = 360;
}

void speak_degrees() {
  if (g.speakdegree == 1) speak(std::to_string(g.facing) + " degrees");
}

// Shift divides fine turns from coarse ones, as coarse_turns passes over its keys while Shift is
// held. Both need G to be up.
bool fine_turn_allowed() { return g.can_move && key_up(SDLK_g) && g.watching.empty() && shift_is_down(); }

bool axis_turn(bool left) {
  if (!g.stick.connected()) return false;
  const double axis = g.stick.get_axis(2);
  // The axis has a dead zone: -0.6 counts as left, 0.6 as right and 0.4 as neither. The timer must
  // also have run longer than g.turningtimeelapsing.
  return (left ? axis < -0.5 : axis > 0.5) && gm.turntimer.elapsed() > g.turningtimeelapsing;
}

}  // namespace

int key_turn(bool left, int angle) {
  // A facing left between two directions by one-degree turns is first brought to its direction, so
  // a coarse turn does not carry the odd degrees along.
  const int from = getdir(g.facing);
  if (left) return getdir(angle ? turnleft(from, angle) : turnleft(from));
  return getdir(angle ? turnright(from, angle) : turnright(from));
}

void turn_report() {
  if (g.speakfacing == 1) speak(dir_to_string(g.facing));
  g.p.play_stationary("turn.ogg", false);
  if (g.mapname != "lobby") send_request("xplay turn");
  send_facing();
}

frame_step quick_turns(frame_closure_ref) {
  if (!alt_is_down()) return frame_step::go_on;
  // Stays -1 when no key matched. The test below therefore relies on key_turn giving no negative
  // facing.
  int facing = -1;
  // With g.qturn 0 the pair is W and S or Up and Down, chosen by g.usesub; with 1 it is A and D.
  // It is one chain, so at most one turn is made in a frame.
  if (g.qturn == 0) {
    if (may_turn() && key_pressed(SDLK_w) && g.usesub == 1) {
      facing = key_turn(true, 180);
    } else if (may_turn() && key_pressed(SDLK_s) && g.usesub == 1) {
      facing = key_turn(false, 180);
    } else if (may_turn() && key_pressed(SDLK_UP) && g.usesub == 0) {
      facing = key_turn(true, 180);
    } else if (may_turn() && key_pressed(SDLK_DOWN) && g.usesub == 0) {
      facing = key_turn(false, 180);
    }
  } else if (may_turn() && key_pressed(SDLK_a) && g.qturn == 1) {
    facing = key_turn(true, 180);
  } else if (may_turn() && key_pressed(SDLK_d) && g.qturn == 1) {
    facing = key_turn(false, 180);
  }
  if (facing < 0) return frame_step::go_on;
  g.facing = facing;
  turn_report();
  return frame_step::end_frame;
}

frame_step coarse_turns(frame_closure_ref) {
  // In a vehicle the arrows turn even when g.usesub is 1, and the letters then do not.
  const bool arrows = g.usesub == 0 || g.inve;
  const bool letters = g.usesub == 1 && !g.inve;
  const bool keys[4][2] = {
      // {turns left?, key condition}
      {true, g.qturn == 0 && ((key_pressed(SDLK_LEFT) && arrows) || (key_pressed(SDLK_a) && letters))},
      {false, g.qturn == 0 && ((key_pressed(SDLK_RIGHT) && arrows) || (key_pressed(SDLK_d) && letters))},
      {true, g.qturn == 1 && key_pressed(SDLK_q)},
      {false, g.qturn == 1 && key_pressed(SDLK_e)},
  };
  for (const auto& [left, pressed] : keys) {
    // Passing on to the next key instead of leaving lets two keys pressed in the same frame each
    // make their own turn and report, the second starting from the facing the first one set.
    if (!pressed || !key_up(SDLK_g) || !may_turn() || shift_is_down()) continue;
    const int angle = alt_is_down() ? 90 : 0;
    g.facing = key_turn(left, angle);
    turn_report();
  }
  return frame_step::go_on;
}

frame_step fine_turns_first(frame_closure_ref) {
  const int t = g.turningtimeelapsing;
  // Handlers 1 to 3 restart the axis timer as soon as their trigger holds,
  // before the guard; the key_holding asks stop at the first decided term.
  const auto run = [&](bool trigger, int step) {
    if (!trigger) return;
    gm.turntimer.restart();
    if (!fine_turn_allowed()) return;
    one_degree(step);
    speak_degrees();
    send_facing();
  };
  run(g.qturn == 1 && key_holding(SDLK_e, 200, t), +1);
  run(g.qturn == 1 && key_holding(SDLK_q, 200, t), -1);
  run((g.qturn == 0 && ((key_holding(SDLK_LEFT, 200, t) && (g.usesub == 0 || g.inve)) ||
                        (key_holding(SDLK_a, 200, t) && g.usesub == 1 && !g.inve))) ||
          axis_turn(true),
      -1);
  return frame_step::go_on;
}

frame_step fine_turns_second(frame_closure_ref) {
  const int t = g.turningtimeelapsing;
  const auto run = [&](bool trigger) {
    if (!trigger || !fine_turn_allowed()) return;
    one_degree(+1);
    send_facing();
    speak_degrees();
  };
  // Shift+E (quick turns on) is turned by the first handler alone: one
  // key, one degree a frame, as fast as Shift+Q the other way.
  run((g.qturn == 0 && ((key_up(SDLK_g) && key_holding(SDLK_RIGHT, 200, t) && (g.usesub == 0 || g.inve)) ||
                        (key_holding(SDLK_d, 200, t) && g.usesub == 1 && !g.inve && g.mapname != "lobby"))) ||
      axis_turn(false));
  return frame_step::go_on;
}

frame_step mouse_turning(frame_closure_ref) {
  // A movement of zero, or one equal to the value last used, turns nothing. g.mousex is updated
  // only when a movement is applied.
  if (g.usemouse != 1 || g.mapname == "lobby" || gm.MOUSE_X == g.mousex || gm.MOUSE_X == 0 || !g.can_move)
    return frame_step::go_on;
  g.mousex = gm.MOUSE_X;
  // The rest of a movement past north is not carried over.
  const long long facing = static_cast<long long>(g.facing) + g.mousex;
  // From 350 a movement of 15 gives 365 and so 0; from 5 a movement of -10 gives -5 and so 360.
  // Unlike in one_degree, a sum of exactly 360 becomes 0 here.
  g.facing = facing < 0 ? 360 : facing >= 360 ? 0 : static_cast<int>(facing);
  send_facing();
  return frame_step::go_on;
}

frame_step facing_report(frame_closure_ref) {
  if (!key_pressed(SDLK_f) && !joystick_button_pressed(jcontrol_button("facing"))) return frame_step::go_on;
  if (shift_is_down()) {
    const std::string aim = get_aim_str();
    // An empty aim text is not spoken, so Shift can leave the key silent.
    if (!aim.empty()) speak(aim);
    return frame_step::go_on;
  }
  // The pattern is translated before the values go in, so a language file needs one entry and not
  // one for each facing.
  speak(fill_placeholders(translate("%s at %d degrees"), dir_to_string(getdir(g.facing)), std::to_string(g.facing)));
  return frame_step::go_on;
}
