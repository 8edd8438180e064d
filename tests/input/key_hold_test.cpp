#include "engine/input/key_hold.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "engine/input/events.h"
#include "tests/input/manual_clock.h"
#include "tests/support/sdl_input.h"

namespace {

struct step {
  int at_ms;     // time since the key went down
  bool expect;   // pressing() in the frame at that time
};

class key_repeat : public testing::Test {
 protected:
  // One frame, `ms` after the previous one.
  void frame_after(int ms) {
    clock.advance(ms);
    process_events();
  }
  // One frame at each step's time, counted from now, each asking `ask` once.
  void expect_steps(std::initializer_list<step> steps, const std::function<bool()>& ask) {
    int now = 0;
    for (const step& s : steps) {
      frame_after(s.at_ms - now);
      now = s.at_ms;
      EXPECT_EQ(ask(), s.expect) << s.at_ms << " ms into the schedule";
    }
  }

  testsupport::sdl_session sdl;
  manual_clock clock;
};

}  // namespace

TEST_F(key_repeat, fires_on_the_press_then_after_200_ms_then_every_80_ms) {
  key_hold hold(SDLK_PAGEUP, 200, 80);
  testsupport::push_key_down(SDLK_PAGEUP);
  frame_after(0);
  EXPECT_TRUE(hold.pressing());
  EXPECT_TRUE(hold.pressing()) << "a second ask in the same frame gives the same answer";

  // Every frame is asked twice, as two handlers of one frame ask: the
  // second hears the first's answer, a repeat included.
  expect_steps({{1, false}, {100, false}, {199, false}, {200, true}, {201, false}, {279, false},
                {280, true}, {280, false}, {359, false}, {360, true}, {440, true}, {500, false}},
               [&] {
                 const bool first = hold.pressing();
                 EXPECT_EQ(hold.pressing(), first) << "the second ask of the frame";
                 return first;
               });

  testsupport::push_key_up(SDLK_PAGEUP);
  frame_after(1000);
  EXPECT_FALSE(hold.pressing());

  testsupport::push_key_down(SDLK_PAGEUP);
  frame_after(0);
  EXPECT_TRUE(hold.pressing()) << "a new press starts over";
  frame_after(100);
  EXPECT_FALSE(hold.pressing());
}

TEST_F(key_repeat, a_late_frame_gives_one_repeat_not_a_burst_and_a_tap_fires_once) {
  key_hold w(SDLK_w, 200, 80);
  testsupport::push_key_down(SDLK_w);
  frame_after(0);
  ASSERT_TRUE(w.pressing());
  expect_steps({{1000, true}, {1000, false}, {1080, true}}, [&] { return w.pressing(); });
  testsupport::push_key_up(SDLK_w);
  frame_after(0);

  // A frame late by exactly one repeat: the missed repeat is not made up in
  // the next frame either.
  key_hold s(SDLK_s, 200, 80);
  testsupport::push_key_down(SDLK_s);
  frame_after(0);
  ASSERT_TRUE(s.pressing());
  expect_steps({{280, true}, {281, false}, {359, false}, {360, true}}, [&] { return s.pressing(); });
  testsupport::push_key_up(SDLK_s);
  frame_after(0);

  key_hold a(SDLK_a, 200, 80);
  testsupport::push_key(SDLK_a);  // down and up inside one frame
  frame_after(0);
  EXPECT_TRUE(a.pressing());
  frame_after(300);
  EXPECT_FALSE(a.pressing());
}

TEST_F(key_repeat, key_holding_keeps_one_schedule_per_key_and_timing_pair) {
  testsupport::push_key_down(SDLK_UP);
  frame_after(0);
  EXPECT_TRUE(key_holding(SDLK_UP, 500, 250));
  EXPECT_TRUE(key_holding(SDLK_UP, 250, 250));
  frame_after(250);
  EXPECT_FALSE(key_holding(SDLK_UP, 500, 250));
  EXPECT_TRUE(key_holding(SDLK_UP, 250, 250));
  frame_after(250);
  EXPECT_TRUE(key_holding(SDLK_UP, 500, 250));
  EXPECT_TRUE(key_holding(SDLK_UP, 250, 250));
  EXPECT_FALSE(key_holding(SDLK_DOWN));
}

// A key let go and pressed again in a frame that did not ask (it ended
// early) is found held by the next frame that asks: that is a new press,
// which fires at once and starts its own schedule, never the old one's.
TEST_F(key_repeat, a_new_press_found_held_after_a_release_fires_and_starts_over) {
  key_hold hold(SDLK_PAGEDOWN, 200, 80);
  testsupport::push_key_down(SDLK_PAGEDOWN);
  frame_after(0);
  ASSERT_TRUE(hold.pressing());
  testsupport::push_key_up(SDLK_PAGEDOWN);
  frame_after(50);
  EXPECT_FALSE(hold.pressing());
  testsupport::push_key_down(SDLK_PAGEDOWN);
  frame_after(10);  // nobody asks in this frame
  expect_steps({{0, true}, {199, false}, {200, true}, {280, true}}, [&] { return hold.pressing(); });
}

// Keys that are not held answer no without their schedules while no key is
// held; a schedule let go that way still starts over on the next press.
TEST_F(key_repeat, key_holding_lets_go_and_starts_over_while_other_keys_are_asked) {
  testsupport::push_key_down(SDLK_END);
  frame_after(0);
  ASSERT_TRUE(key_holding(SDLK_END, 300, 100));
  EXPECT_FALSE(key_holding(SDLK_HOME, 300, 100));
  testsupport::push_key_up(SDLK_END);
  frame_after(150);
  EXPECT_FALSE(key_holding(SDLK_END, 300, 100));
  EXPECT_FALSE(key_holding(SDLK_HOME, 300, 100));
  frame_after(400);
  EXPECT_FALSE(key_holding(SDLK_END, 300, 100));
  testsupport::push_key_down(SDLK_END);
  frame_after(10);  // nobody asks in this frame
  expect_steps({{0, true}, {299, false}, {300, true}, {399, false}, {400, true}}, [] {
    EXPECT_FALSE(key_holding(SDLK_HOME, 300, 100));
    return key_holding(SDLK_END, 300, 100);
  });
  testsupport::push_key_up(SDLK_END);
  frame_after(0);
  EXPECT_FALSE(key_holding(SDLK_END, 300, 100));
}
