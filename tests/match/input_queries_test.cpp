// Modifier keys, the mouse state and the controller questions.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/input/events.h"
#include "game/controls/joystick_queries.h"
#include "game/controls/modifiers.h"
#include "game/controls/mouse.h"
#include "game/game_module.h"
#include "globals/globals.h"
#include "tests/support/sdl_input.h"

using namespace std::chrono_literals;
using namespace testsupport;

namespace {

class input_test : public ::testing::Test {
 protected:
  input_test() {
    reset_globals();
    build_globals();
  }
  sdl_session sdl_;
};

}  // namespace

TEST_F(input_test, ModifierQueries) {
  struct row {
    SDL_Keycode held;
    bool alt, shift, control, left_control, right_control;
  };
  const row rows[] = {
      {SDLK_RALT, true, false, false, false, false},  {SDLK_LALT, true, false, false, false, false},
      {SDLK_LSHIFT, false, true, false, false, false}, {SDLK_RSHIFT, false, true, false, false, false},
      {SDLK_LCTRL, false, false, true, true, false},  {SDLK_RCTRL, false, false, true, false, true},
      {SDLK_a, false, false, false, false, false},
  };
  for (const row& r : rows) {
    push_key_down(r.held);
    process_events();
    EXPECT_EQ(alt_is_down(), r.alt) << r.held;
    EXPECT_EQ(altdown(), r.alt) << r.held;
    EXPECT_EQ(shift_is_down(), r.shift) << r.held;
    EXPECT_EQ(control_is_down(), r.control) << r.held;
    EXPECT_EQ(left_control_is_down(), r.left_control) << r.held;
    EXPECT_EQ(right_control_is_down(), r.right_control) << r.held;
    push_key_up(r.held);
    process_events();
  }
}

// Button flags from one update's events: held flags persist, went-down
// flags describe one update only, a wheel step sets only its wheel flag.
TEST_F(input_test, MouseUpdateReadsTheFramesEvents) {
  using kalvora::mouse_down;
  using kalvora::mouse_pressed;

  push_mouse_button(SDL_BUTTON_LEFT, true);
  push_mouse_button(SDL_BUTTON_MIDDLE, true);
  push_mouse_button(SDL_BUTTON_MIDDLE, false);  // a click within one frame
  process_events();
  mouse_update();
  EXPECT_TRUE(mouse_down(0) && mouse_pressed(0));
  EXPECT_TRUE(!mouse_down(2) && mouse_pressed(2));
  EXPECT_TRUE(!mouse_down(1) && !mouse_pressed(1));
  EXPECT_FALSE(gm.scrollup || gm.scrolldown);

  push_wheel(1);
  process_events();
  mouse_update();
  EXPECT_TRUE(gm.scrollup);
  EXPECT_FALSE(gm.scrolldown);
  EXPECT_TRUE(mouse_down(0));  // still held
  EXPECT_FALSE(mouse_pressed(0) || mouse_pressed(2));

  push_wheel(-1);
  push_mouse_button(SDL_BUTTON_RIGHT, false);  // up without a down
  push_mouse_button(SDL_BUTTON_LEFT, false);
  process_events();
  mouse_update();
  EXPECT_TRUE(gm.scrolldown);
  EXPECT_FALSE(gm.scrollup);
  EXPECT_FALSE(mouse_down(0) || mouse_down(1));

  EXPECT_FALSE(mouse_down(3));
  EXPECT_FALSE(mouse_pressed(-1));
}

// Movement is the difference between two reads of the pointer; the first
// read measures from (0, 0).
TEST_F(input_test, MouseMovementBetweenUpdates) {
  SDL_Window* window = SDL_CreateWindow("t", 0, 0, 640, 480, 0);
  ASSERT_NE(window, nullptr);
  SDL_WarpMouseInWindow(window, 120, 40);
  SDL_PumpEvents();
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  if (x != 120) GTEST_SKIP() << "this video driver does not move the pointer";
  process_events();
  mouse_update();
  EXPECT_EQ(gm.MOUSE_X, 120);
  EXPECT_EQ(gm.MOUSE_Y, 40);
  mouse_update();
  EXPECT_EQ(gm.MOUSE_X, 0);
  SDL_WarpMouseInWindow(window, 100, 50);
  SDL_PumpEvents();
  mouse_update();
  EXPECT_EQ(gm.MOUSE_X, -20);
  EXPECT_EQ(gm.MOUSE_Y, 10);
  EXPECT_EQ(gm.OLD_MOUSE_X, 120);
  SDL_DestroyWindow(window);
}

// Without a controller every button question is false and the hat wait
// returns without pumping.
TEST_F(input_test, NoControllerAnswersFalse) {
  process_events();
  for (int button : {-1, 0, 3}) {
    EXPECT_FALSE(joystick_button_pressed(button));
    EXPECT_FALSE(joystick_button_down(button));
    EXPECT_FALSE(joystick_button_released(button));
    EXPECT_FALSE(joystick_button_up(button));
  }
  const auto pumps = pump_count();
  waitjoyhat();
  EXPECT_EQ(pump_count(), pumps);
}

TEST_F(input_test, ControllerButtonsAndHatWait) {
  virtual_joystick stick;
  process_events();
  stick.set_button(3, true);
  process_events();
  EXPECT_TRUE(joystick_button_pressed(3));
  EXPECT_TRUE(joystick_button_down(3));
  EXPECT_FALSE(joystick_button_pressed(-1));
  process_events();
  EXPECT_FALSE(joystick_button_pressed(3));
  EXPECT_TRUE(joystick_button_down(3));

  // A centred hat returns at once; one held off centre keeps the wait
  // pumping until it is let go.
  auto pumps = pump_count();
  waitjoyhat();
  EXPECT_EQ(pump_count(), pumps);
  stick.set_hat(0, SDL_HAT_LEFT);
  process_events();
  std::thread release([&] {
    std::this_thread::sleep_for(100ms);
    stick.set_hat(0, SDL_HAT_CENTERED);
  });
  pumps = pump_count();
  waitjoyhat();
  release.join();
  EXPECT_GT(pump_count(), pumps);
  EXPECT_EQ(g.stick.get_hat(0), (std::pair{0, 0}));
}
