/*
 * Puts the game into a known state, connects it to the scripted server, then drives it one frame
 * at a time. Keys go into the input queue first, a frame consumes them, and the requests, speech
 * and sounds are read afterwards. Reading speech or sounds also empties them, so a test that wants
 * to tell two steps apart reads between them.
 */
#include "tests/controls/controls_fixture.h"

#include "engine/input/events.h"
#include "game/controls/kalvoraloop.h"
#include "game/game_module.h"
#include "game/request_text.h"
#include "globals/globals.h"
#include "tests/startup/startup_fixture.h"

namespace {

// Timers the keys read, forced far past every limit they test.
void run_out_timers() {
  // A timer that had not run out could hold back the first press of a test, so a new timer that
  // gates a key belongs in this list as well.
  for (timer* t : {&g.firetimer, &g.firetimer2, &g.movetimer, &g.weapondrawtimer, &g.stopaimtimer,
                   &g.stopwalktimer, &g.standingtimer, &g.cannotexittimer, &g.pcleartimer, &g.jumptimer,
                   &g.xtimer, &gm.weaponswitchtimer, &gm.turntimer, &gm.tilechecktimer, &gm.ctimer, &gm.ctimer2,
                   &gm.turnsoundtimer, &gm.rainfadeintimer, &gm.bikehorntimer, &gm.autotracktimer, &gm.biketimer,
                   &gm.mousetimer, &gm.msoundtimer, &gm.windowchecktimer})
    t->force(100000);
}

}  // namespace

controls_test::controls_test() {
  // Stands in for the network loop and only counts its calls; a frame that ends early leaves the
  // count unchanged.
  g.netloop = [this](bool, bool) { ++polls_; };
  g.writeprefs = [] {};
  g.mapname = "main";
  g.weapons = {"punch"};
  g.w = 0;
  g.weapons2 = {"feet"};
  g.w2 = 0;
  g.usemouse = 0;  // the pointer of the test machine stays out of it
  g.facing = 0;
  g.qturn = 0;
  g.usesub = 1;
  g.speakfacing = 1;
  g.speakdegree = 1;
  g.can_move = true;
  // No map is ready and no zone was announced: the world's own steps in
  // the frame stay quiet unless a test sets them up.
  g.mapready = false;
  g.currentloc.clear();
  run_out_timers();
  connect();
}

controls_test::~controls_test() {
  for (SDL_Keycode key : held_) testsupport::push_key_up(key);
  // The releases are only queued until the pump runs; without it the keys could still be down in
  // the next test.
  process_events();
  g.p.destroy_all();
}

void controls_test::with_sounds() {
  strings names = {"turn.ogg", "aiming.ogg", "turnfacing.ogg", "duck.ogg", "unduck.ogg", "sitstart.ogg",
                   "grassfall.ogg", "fwhisper.wav", "misc178.ogg", "fall.ogg", "beep.ogg",
                   "rainext.ogg",   "rainhome.ogg"};
  for (int i = 1; i <= 4; ++i) names.push_back("jump" + std::to_string(i) + ".ogg");
  for (int i = 1; i <= 10; ++i) names.push_back("weaponturn" + std::to_string(i) + ".ogg");
  open_test_pack(pack_dir_.path(), names, 1);
}

void controls_test::frame() {
  // Taken before the frame runs, so that reached_world_update() judges this frame alone.
  polls_before_ = polls_;
  kalvoraloop();
}

void controls_test::press(const std::vector<SDL_Keycode>& keys) {
  for (SDL_Keycode key : keys) testsupport::push_key(key);
  frame();
}

void controls_test::hold(SDL_Keycode key) {
  testsupport::push_key_down(key);
  held_.push_back(key);
}

void controls_test::release(SDL_Keycode key) {
  testsupport::push_key_up(key);
  // Removes every copy of the key, so the destructor does not release it again.
  std::erase(held_, key);
}

std::vector<testsupport::received_packet> controls_test::packets() { return packets_so_far(); }

std::vector<std::string> controls_test::requests() { return requests_so_far(); }

std::vector<std::string> controls_test::spoken() {
  strings lines = speech_.lines();
  speech_.clear();
  return lines;
}

std::vector<std::string> controls_test::sounds() {
  strings names = playing_on_main_pool();
  g.p.destroy_all();
  return names;
}
