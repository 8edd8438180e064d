// Keys that ask the server for something or speak from the game state:
// what each sends and says, with and without its modifiers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/speech/speech.h"
#include "globals/globals.h"
#include "tests/game_keys/keys_fixture.h"

namespace {

using strings = std::vector<std::string>;

// One row of the table. Both lists are compared whole and in order, so an empty list asserts that
// nothing was sent or said. The array behind held lives as long as the local table built with
// braces, but a row copied out of that table would not keep it alive.
struct key_case {
  const char* what;
  std::function<void()> state;  // on top of the fixture's match
  std::initializer_list<SDL_Keycode> held;
  SDL_Keycode key;
  strings requests;
  strings spoken;
};

}  // namespace

// The loop puts back only the map, the watched name, qturn, cannotexit and chat before each row.
// Other globals that a row sets, such as favoriitem2 or ingroup, are not put back by the loop, so
// moving rows or adding new ones can change what later rows see.
TEST_F(keys_test, KeysSendAndSpeak) {
  connect();
  // Rows without a state of their own still need something to call, because calling an empty
  // std::function throws std::bad_function_call.
  const auto none = [] {};
  const key_case cases[] = {
      {"F1", none, {}, SDLK_F1, {"motd"}, {}},
      {"F3 with Alt", none, {SDLK_LALT}, SDLK_F3, {"beacontoggle"}, {}},
      {"H", none, {}, SDLK_h, {"healthcheck"}, {}},
      {"X", none, {}, SDLK_x, {"ammocheck"}, {}},
      {"Shift+X", none, {SDLK_RSHIFT}, SDLK_x, {"ammocheck2"}, {}},
      {"X in the lobby", [] { g.mapname = "lobby"; }, {}, SDLK_x, {}, {}},
      {"Y in the lobby", [] { g.mapname = "lobby"; }, {}, SDLK_y, {"myscorepoint"}, {}},
      {"Y in a match uses the favourite too",
       [] { g.favoriitem2 = "medkit"; },
       {},
       SDLK_y,
       {"useitem medkit", "myscorepoint"},
       {}},
      {"U without a favourite", [] { g.favoriitem.clear(); }, {}, SDLK_u, {"useitem "}, {}},
      {"U in the lobby", [] { g.mapname = "lobby"; }, {}, SDLK_u, {}, {}},
      {"backquote", none, {}, SDLK_BACKQUOTE, {"weaponinfo"}, {}},
      {"Shift+backquote", none, {SDLK_LSHIFT}, SDLK_BACKQUOTE, {"weaponinfo2"}, {}},
      {"backquote while spectating", [] { g.watching = "ann"; }, {}, SDLK_BACKQUOTE, {}, {}},
      {"F5 F11 F6", none, {}, SDLK_F5, {"friendpm"}, {}},
      {"F11", none, {}, SDLK_F11, {"selectchannel"}, {}},
      {"F6", none, {}, SDLK_F6, {"playermenu"}, {}},
      {"T", none, {}, SDLK_t, {"wakeup"}, {}},
      {"L", none, {}, SDLK_l, {"matchteaminfo"}, {}},
      {"Alt+P", none, {SDLK_LALT}, SDLK_p, {"build"}, {}},
      {"Shift+P", none, {SDLK_LSHIFT}, SDLK_p, {"accounts"}, {}},
      {"Shift+Alt+P", none, {SDLK_LSHIFT, SDLK_LALT}, SDLK_p, {"accounts", "build"}, {}},
      {"Shift+P after a hit",
       [] {
         // The flag, a large time and a freshly restarted timer together set up the refusal. The
         // loop clears only the flag afterwards, and that is enough for later Shift+P rows to
         // expect "accounts" again.
         g.cannotexit = true;
         g.cannotexittime = 600000;
         g.cannotexittimer.restart();
       },
       {SDLK_LSHIFT},
       SDLK_p,
       {},
       {"You cannot do this after hit"}},
      {"Shift+P while spectating", [] { g.watching = "ann"; }, {SDLK_LSHIFT}, SDLK_p, {}, {}},
      {"E", none, {}, SDLK_e, {"whonear"}, {}},
      {"P under the other turning scheme", [] { g.qturn = 1; }, {}, SDLK_p, {"whonear"}, {}},
      {"Shift+P under the other scheme", [] { g.qturn = 1; }, {SDLK_LSHIFT}, SDLK_p, {"accounts"}, {}},
      {"N without tracking", [] { g.tracked = false; }, {}, SDLK_n, {}, {"you are not tracking anything"}},
      {"Shift+E", [] { g.autotrack = 0; }, {SDLK_LSHIFT}, SDLK_e, {}, {"auto tracking enabled"}},
      {"M", none, {}, SDLK_m, {"checkaround"}, {}},
      {"M in the lobby", [] { g.mapname = "lobby"; }, {}, SDLK_m, {}, {}},
      {"Shift+M watching on the helicopter",
       [] {
         g.mapname = "helicopter";
         g.watching = "ann";
       },
       {SDLK_LSHIFT},
       SDLK_m,
       {},
       {"you can not look while watching someone"}},
      {"Shift+Enter, even in the lobby", [] { g.mapname = "lobby"; }, {SDLK_LSHIFT}, SDLK_RETURN, {"enter"}, {}},
      {"Alt+apostrophe", none, {SDLK_LALT}, SDLK_QUOTE, {"grouponline"}, {}},
      {"Shift+Alt+apostrophe", none, {SDLK_LSHIFT, SDLK_RALT}, SDLK_QUOTE, {"communityonline"}, {}},
      {"apostrophe outside a group", [] { g.ingroup = false; }, {}, SDLK_QUOTE, {}, {"You are not in a group"}},
      {"Shift+apostrophe outside a community",
       [] { g.incommunity = false; },
       {SDLK_LSHIFT},
       SDLK_QUOTE,
       {},
       {"You are not in a community"}},
      {"Shift+slash", none, {SDLK_LSHIFT}, SDLK_SLASH, {"whoonline"}, {}},
      {"slash with chat off",
       [] { g.chat = false; },
       {},
       SDLK_SLASH,
       {},
       {"You cannot send messages because you have disabled chat. Please select a channel by pressing F11"}},
      {"K without a private message",
       [] { g.reply.clear(); },
       {},
       SDLK_k,
       {},
       {"There is no private message to reply to."}},
      {"Z", [] { g.currentloc = ""; }, {}, SDLK_z, {}, {"Current area: unknown area"}},
      {"Z in a zone", [] { g.currentloc = "the yard"; }, {}, SDLK_z, {}, {"Current area: the yard"}},

      {"Z watching on the helicopter",
       [] {
         // Both settings matter: the next row also watches someone, but on "main", and there Z
         // names the area as usual.
         g.mapname = "helicopter";
         g.watching = "ann";
       },
       {},
       SDLK_z,
       {},
       {"While watching someone on this map, you cannot look at their location"}},
      {"Z watching elsewhere",
       [] {
         // The map stays "main" from the reset, so this row shows that watching alone does not
         // block Z.
         g.watching = "ann";
         g.currentloc = "hall";
       },
       {},
       SDLK_z,
       {},
       {"Current area: hall"}},
      {"C, halves to even",
       [] {
         // Both values are exact in binary, so they are true ties. Rounding halves away from zero
         // would give 3, 4 and cutting off the fraction would give 2, 3; only rounding to even
         // gives 2, 4.
         g.me.x = 2.5;  // the frame copies x and y into mr
         g.me.y = 3.5;
         g.me.z = 0;
       },
       {},
       SDLK_c,
       {},
       {"2, 4, 0"}},
      {"C",
       [] {
         // Ordinary rounding to the nearest: 12.4 goes down to 12, the tie 7.5 goes to the even 8,
         // and -1.6 goes to -2, where cutting off the fraction would give -1.
         g.me.x = 12.4;
         g.me.y = 7.5;
         g.me.z = -1.6;
       },
       {},
       SDLK_c,
       {},
       {"12, 8, -2"}},
      {"C watching in the city",
       [] {
         g.mapname = "massacre_in_the_city";
         g.watching = "ann";
       },
       {},
       SDLK_c,
       {},
       {"While watching someone on this map, you cannot look at their coordinates."}},
  };
  for (const key_case& c : cases) {
    // The defaults come before c.state(), so that a row's own "lobby" or watched name replaces
    // them instead of being overwritten.
    g.mapname = "main";
    g.watching.clear();
    g.qturn = 0;
    g.cannotexit = false;
    g.chat = true;
    c.state();
    // Lines spoken by several presses add up, as the sonar test shows, so the per-row comparison
    // of speech below relies on this call standing between the state and the press.
    settle();
    press(c.key, c.held);
    // Comparing whole vectors also fixes the order: Shift+Alt+P must send "accounts" before
    // "build", and Y must use the item before asking for the score. A failed row is named by its
    // text and the remaining rows still run.
    EXPECT_EQ(requests_so_far(), c.requests) << c.what;
    EXPECT_EQ(speech_.lines(), c.spoken) << c.what;
  }
}

// A ping is under way until the server answers: a second F2 does nothing.
TEST_F(keys_test, OnePingAtATime) {
  connect();
  press(SDLK_F2);
  press(SDLK_F2);
  // The list covers both presses, so a single "ping" proves that the second sent nothing.
  EXPECT_EQ(requests_so_far(), strings{"ping"});
  EXPECT_TRUE(g.pinging);
}

// O ends the frame: L in the same frame, later in the order, waits.
TEST_F(keys_test, TheGameMenuKeyEndsTheFrame) {
  connect();
  // L enters the queue before O and is still down when O is handled. Its "matchteaminfo" would
  // therefore show up in the list if the frame went on after O.
  testsupport::push_key_down(SDLK_l);
  press(SDLK_o);
  testsupport::push_key_up(SDLK_l);
  EXPECT_EQ(requests_so_far(), strings{"gamemenu"});
  EXPECT_TRUE(frame_ends_early(SDLK_o));
  // T is the counterpart: it sends "wakeup" in the table above but lets the frame run on, so the
  // helper is seen to give both answers.
  EXPECT_FALSE(frame_ends_early(SDLK_t));
}

// The key flips between 0 and 1 and takes no notice of Shift. Saving is replaced by a counter
// captured by reference, so that hook is valid only while this test runs.
TEST_F(keys_test, SonarKeySwitchesAndSaves) {
  int saved = 0;
  g.writeprefs = [&] { ++saved; };
  g.sonar = 0;
  press(SDLK_F7);
  EXPECT_EQ(g.sonar, 1);
  press(SDLK_F7, {SDLK_LSHIFT});
  EXPECT_EQ(g.sonar, 0);
  EXPECT_EQ(speech_.lines(), (strings{"sonar on", "sonar off"}));
  EXPECT_EQ(saved, 2);
}

// Eleven steps down from 1.1 reach silence, eleven up come back to exactly
// 1.1; past either end only the message repeats. Every step is saved.
TEST_F(keys_test, MasterVolumeRunsBetweenSilenceAndItsTop) {
  int saved = 0;
  g.writeprefs = [&] { ++saved; };
  // Both volume fields start equal, because the test later checks that the steps have kept them
  // equal.
  g.mastervolume = g.mastervolume2 = 1.1;
  for (int step = 1; step <= 12; ++step) {
    speech_.clear();
    press(SDLK_END);
    // The message first comes with the eleventh press, which reaches silence, and again with the
    // twelfth, which changes nothing.
    const strings expected = step >= 11 ? strings{"game sounds muted"} : strings{};
    EXPECT_EQ(speech_.lines(), expected) << "step down " << step;
  }
  // Repeated subtraction of 0.1 in binary need not end exactly at zero, so silence is checked as
  // anything below one step.
  EXPECT_LT(g.mastervolume, 0.1);
  EXPECT_EQ(saved, 11);
  for (int step = 1; step <= 12; ++step) {
    speech_.clear();
    press(SDLK_HOME);
    const strings expected = step >= 11 ? strings{"max volume"} : strings{};
    EXPECT_EQ(speech_.lines(), expected) << "step up " << step;
  }
  // This comparison is exact on purpose: a sum that drifted a hair away from 1.1 on the way up
  // would fail here.
  EXPECT_EQ(g.mastervolume, 1.1);
  EXPECT_EQ(g.mastervolume2, g.mastervolume);
  EXPECT_EQ(saved, 22);
  // With Shift the keys belong to the media player.
  press(SDLK_END, {SDLK_LSHIFT});
  EXPECT_EQ(g.mastervolume, 1.1);
}

// At the bottom the End key steps down while the volume is 0.1 or more:
// from exactly 0.1 it goes to silence, heard at once; below 0.1 the game
// is silent already and only the message comes, nothing changed or saved.
TEST_F(keys_test, MasterVolumeBottomStepsFromExactlyATenth) {
  int saved = 0;
  g.writeprefs = [&] { ++saved; };
  // The limit is checked to the last bit. The double 0.2 is exactly twice the double 0.1, so the
  // first row lands exactly on 0.1 and stays audible. The two std::nextafter values are the
  // closest doubles on either side: the upper one still steps, leaving a tiny positive rest, and
  // the lower one stays as it is.
  const struct {
    const char* what;
    double before, after;
    int saves;
    strings spoken;
  } cases[] = {
      {"0.2 steps to exactly 0.1, not yet muted", 0.2, 0.1, 1, {}},
      {"exactly 0.1 steps to silence", 0.1, 0.0, 1, {"game sounds muted"}},
      {"just over 0.1 steps to silence", std::nextafter(0.1, 1.0), std::nextafter(0.1, 1.0) - 0.1, 1,
       {"game sounds muted"}},
      {"just under 0.1 is silent already", std::nextafter(0.1, 0.0), std::nextafter(0.1, 0.0), 0,
       {"game sounds muted"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g.mastervolume = g.mastervolume2 = c.before;
    // Setting the fields directly does not go through the key, so the gain is set to match.
    // Otherwise the row that changes nothing would compare against the gain left by the row
    // before.
    listener->_set_gain(static_cast<float>(c.before));
    saved = 0;
    speech_.clear();
    press(SDLK_END);
    EXPECT_EQ(g.mastervolume, c.after);
    EXPECT_EQ(g.mastervolume2, c.after);
    // The gain is handled as a float and compared with a float's tolerance, while the volumes
    // above are doubles and must match exactly.
    EXPECT_FLOAT_EQ(listener->_get_gain(), static_cast<float>(c.after));
    EXPECT_EQ(saved, c.saves);
    EXPECT_EQ(speech_.lines(), c.spoken);
  }
}

// Shift with Page Up or Page Down steps the map music, unbounded, saved.
TEST_F(keys_test, MapMusicVolume) {
  int saved = 0;
  g.writeprefs = [&] { ++saved; };
  g.mapmusicoldversion = 0;
  press(SDLK_PAGEUP, {SDLK_LSHIFT});
  EXPECT_EQ(g.mapmusicoldversion, 1);
  // Either Shift key will do. The value goes from 1 through 0 to -1, which shows that zero is no
  // floor.
  press(SDLK_PAGEDOWN, {SDLK_RSHIFT});
  press(SDLK_PAGEDOWN, {SDLK_RSHIFT});
  EXPECT_EQ(g.mapmusicoldversion, -1);
  press(SDLK_PAGEDOWN);  // without Shift: not the music
  EXPECT_EQ(g.mapmusicoldversion, -1);
  // Three presses with Shift make three saves; the plain Page Down adds none.
  EXPECT_EQ(saved, 3);
}

TEST_F(keys_test, F10CopiesTheLastSpokenText) {
  speak("Ann joined the game.");
  press(SDLK_F10);
  // Only the last line is checked, so lines spoken before the key was pressed do not matter.
  EXPECT_EQ(speech_.lines().back(), "Ann joined the game. copied to clipboard.");
}
