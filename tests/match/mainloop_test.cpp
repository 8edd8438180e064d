// The world's housekeeping step.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/input/events.h"
#include "engine/sound/sound.h"
#include "engine/speech/miscellaneous.h"
#include "game/game_module.h"
#include "game/world/mainloop.h"
#include "globals/globals.h"
#include "tests/match/match_fixture.h"
#include "tests/support/temp_dirs.h"

// The steps run in their order: what the network poll sees has the weapon
// draw ended and the mouse read, but not yet the focus muting, the tile
// position or the step interval, which come after it.
TEST_F(match_test, TheStepsRunInOrder) {
  ASSERT_TRUE(show_game_window("kalvora test"));
  testsupport::push_mouse_button(SDL_BUTTON_LEFT, true);
  testsupport::push_window_focus(false);
  process_events();
  g.drawing = true;
  g.drawtime = 0;
  g.drawtimer.force(10);
  g.usemouse = 1;
  g.awindow = 1;
  gm.windowchecktimer.force(501);
  g.me = vector(3, 7, 2);
  g.mr = vector(0, 0, 5);
  g.jumping = true;
  g.movetime = 0;

  bool polled = false;
  g.netloop = [&](bool, bool) {
    polled = true;
    EXPECT_FALSE(g.drawing);
    EXPECT_TRUE(g.left_button_pressed);
    EXPECT_FALSE(g.muted);
    EXPECT_EQ(g.mr.x, 0);
    EXPECT_EQ(g.movetime, 0);
  };
  mainloop();

  EXPECT_TRUE(polled);
  EXPECT_TRUE(g.muted);
  EXPECT_EQ(g.mr, vector(3, 7, 5));
  EXPECT_EQ(g.movetime, g.airtime);
  g.netloop = [](bool, bool) {};
  g.jumping = false;
  mainloop();
  EXPECT_EQ(g.movetime, g.walktime);
}

// The gates: a draw ends only once its time has passed; the mouse is not
// read while mouse control is off.
TEST_F(match_test, StepsWaitForTheirGates) {
  g.drawing = true;
  g.drawtime = 300;
  g.drawtimer.restart();
  g.usemouse = 0;
  g.left_button_pressed = false;
  testsupport::push_mouse_button(SDL_BUTTON_LEFT, true);
  process_events();
  gm.mousetimer.force(5000);
  mainloop();
  EXPECT_TRUE(g.drawing);
  EXPECT_FALSE(g.left_button_pressed);
  EXPECT_GE(gm.mousetimer.elapsed(), 5000);
  g.drawtimer.force(301);
  mainloop();
  EXPECT_FALSE(g.drawing);
}

// A language file without a language name is deleted by the next
// once-a-second pass.
TEST_F(match_test, TheNamelessLanguageFileIsDeleted) {
  testsupport::program_dir dir;
  testsupport::write_file(dir / "lang/.lng", "x");
  testsupport::write_file(dir / "lang/en.lng", "x");
  gm.msoundtimer.restart();
  mainloop();
  EXPECT_TRUE(std::filesystem::exists(dir / "lang/.lng"));
  gm.msoundtimer.force(1001);
  mainloop();
  EXPECT_FALSE(std::filesystem::exists(dir / "lang/.lng"));
  EXPECT_TRUE(std::filesystem::exists(dir / "lang/en.lng"));
}

// In the background the listener's gain drops to 1e-08; with the focus
// back it is the player's master volume again. With focus muting off,
// focus changes do nothing.
TEST_F(match_test, LosingTheFocusMutes) {
  ASSERT_TRUE(show_game_window("kalvora test"));
  g.awindow = 1;
  g.mastervolume = 0.7;
  g.muted = false;
  listener->_set_gain(0.7f);

  testsupport::push_window_focus(false);
  process_events();
  gm.windowchecktimer.force(501);
  mainloop();
  EXPECT_TRUE(g.muted);
  EXPECT_NEAR(listener->_get_gain(), 1e-08, 1e-12);

  // Within 500 ms of the last check nothing is looked at.
  testsupport::push_window_focus(true);
  process_events();
  mainloop();
  EXPECT_TRUE(g.muted);

  gm.windowchecktimer.force(501);
  mainloop();
  EXPECT_FALSE(g.muted);
  EXPECT_NEAR(listener->_get_gain(), 0.7, 1e-6);

  g.awindow = 0;
  testsupport::push_window_focus(false);
  process_events();
  gm.windowchecktimer.force(501);
  mainloop();
  EXPECT_FALSE(g.muted);
  EXPECT_NEAR(listener->_get_gain(), 0.7, 1e-6);
}
