/*
 * Drives the joystick wrapper with virtual SDL devices: a test plugs in a pad, sets its buttons,
 * hats or axes, pumps with process_events() and compares the wrapper's answers. The wrapper has to
 * notice devices coming and going by itself, so the later tests unplug and replace pads, stop SDL
 * underneath it and throw away an arrival event. Without a device, or for an index the device
 * lacks, the answers must be neutral: false, a centred hat or 0.0.
 */
#include "engine/input/joystick.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "engine/input/events.h"
#include "tests/support/sdl_input.h"

namespace {

using hat = std::pair<int, int>;

// With no device button_up() is false as well, so it is not simply the opposite of button_down().
// The indices include a negative one and one far too large.
void expect_no_answers(joystick_wrapper& stick) {
  EXPECT_FALSE(stick.connected());
  for (int button : {-1, 0, 3, 99}) {
    EXPECT_FALSE(stick.button_pressed(button)) << button;
    EXPECT_FALSE(stick.button_down(button)) << button;
    EXPECT_FALSE(stick.button_released(button)) << button;
    EXPECT_FALSE(stick.button_up(button)) << button;
  }
  EXPECT_EQ(stick.get_hat(0), hat(0, 0));
  EXPECT_EQ(stick.get_axis(2), 0.0);
}

}  // namespace

TEST(joystick, without_a_device_every_question_answers_no) {
  testsupport::sdl_session sdl;
  joystick_wrapper stick;
  process_events();
  expect_no_answers(stick);
}

TEST(joystick, without_sdl_started_every_question_answers_no) {
  // With no session alive, the wrapper must cope with being both built and asked while SDL is not
  // running.
  joystick_wrapper stick;
  expect_no_answers(stick);
}

TEST(joystick, hat_positions_read_as_x_and_y_with_up_positive) {
  testsupport::sdl_session sdl;
  testsupport::virtual_joystick pad;
  joystick_wrapper stick;
  process_events();
  ASSERT_TRUE(stick.connected());
  // SDL gives a hat as direction bits, so a diagonal sets both parts: right and up together read
  // as (1, 1).
  const struct {
    Uint8 value;
    hat expect;
  } cases[] = {{SDL_HAT_CENTERED, {0, 0}}, {SDL_HAT_UP, {0, 1}},      {SDL_HAT_DOWN, {0, -1}},
               {SDL_HAT_LEFT, {-1, 0}},    {SDL_HAT_RIGHT, {1, 0}},   {SDL_HAT_RIGHTUP, {1, 1}},
               {SDL_HAT_LEFTDOWN, {-1, -1}}};
  for (const auto& c : cases) {
    pad.set_hat(0, c.value);
    process_events();
    EXPECT_EQ(stick.get_hat(0), c.expect) << int(c.value);
  }
  // Hat 0 was left at (-1, -1) by the last case, so a centred answer here cannot have come from
  // it.
  EXPECT_EQ(stick.get_hat(1), hat(0, 0)) << "a hat the device lacks";
  EXPECT_EQ(stick.get_hat(-1), hat(0, 0));
}

TEST(joystick, a_button_is_pressed_for_one_pump_and_down_while_held) {
  testsupport::sdl_session sdl;
  // Twelve buttons, so 0 to 11 exist and 12, asked about at the end, is the first index past them.
  testsupport::virtual_joystick pad(2, 12, 1);
  joystick_wrapper stick;
  process_events();

  pad.set_button(3, true);
  process_events();
  EXPECT_TRUE(stick.button_pressed(3));
  EXPECT_TRUE(stick.button_down(3));
  EXPECT_FALSE(stick.button_up(3));
  EXPECT_FALSE(stick.button_pressed(4));
  EXPECT_TRUE(stick.button_up(4));

  process_events();
  EXPECT_FALSE(stick.button_pressed(3));
  EXPECT_TRUE(stick.button_down(3));

  pad.set_button(3, false);
  process_events();
  EXPECT_TRUE(stick.button_released(3));
  EXPECT_FALSE(stick.button_down(3));
  EXPECT_TRUE(stick.button_up(3));

  for (int button : {-1, 12, 1000}) {
    EXPECT_FALSE(stick.button_pressed(button)) << button;
    EXPECT_FALSE(stick.button_down(button)) << button;
    // Button 4 above exists and is up; an index the pad lacks is neither up nor down.
    EXPECT_FALSE(stick.button_up(button)) << button;
  }
}

TEST(joystick, axes_run_from_minus_one_to_one) {
  testsupport::sdl_session sdl;
  testsupport::virtual_joystick pad(3, 4, 1);
  joystick_wrapper stick;
  const struct {
    Sint16 raw;
    double expect;
  } cases[] = {{0, 0.0}, {32767, 1.0}, {-32768, -1.0}, {16384, 0.5}};
  // The raw range is lopsided, -32768 to 32767, so dividing by either bound misses some expected
  // value slightly: 16384 / 32767 is about 0.50002. The tolerance of 0.001 covers that.
  for (const auto& c : cases) {
    pad.set_axis(2, c.raw);
    process_events();
    EXPECT_NEAR(stick.get_axis(2), c.expect, 0.001) << c.raw;
  }
  // Three axes make 2 the last valid index. Axis 2 still stands at about 0.5 here, so 0.0 shows
  // that 3 was not mapped onto it.
  EXPECT_EQ(stick.get_axis(3), 0.0);
}

TEST(joystick, follows_a_controller_plugged_in_and_pulled_out) {
  testsupport::sdl_session sdl;
  joystick_wrapper stick;
  process_events();
  EXPECT_FALSE(stick.connected());

  auto pad = std::make_unique<testsupport::virtual_joystick>();
  process_events();
  EXPECT_TRUE(stick.connected());
  pad->set_hat(0, SDL_HAT_LEFT);
  process_events();
  EXPECT_EQ(stick.get_hat(0), hat(-1, 0));

  pad.reset();
  process_events();
  expect_no_answers(stick);

  // SDL treats this as a new device with its own instance id, so the wrapper must open it afresh;
  // the button press below proves that its input gets through.
  testsupport::virtual_joystick again;
  process_events();
  EXPECT_TRUE(stick.connected());
  again.set_button(0, true);
  process_events();
  EXPECT_TRUE(stick.button_pressed(0));
}

// Whichever question the game asks first after a pump, it sees the
// controller plugged in since the last one, and after SDL has stopped it
// sees none (the device SDL closed is never touched).
TEST(joystick, every_question_follows_the_controller_on_its_own) {
  const struct {
    const char* what;
    // Each question is put so that the answer without a device gives false. For example, button_up
    // asks about 4 because 3 is held, and get_hat looks for left rather than centre.
    std::function<bool(joystick_wrapper&)> sees_device;
  } questions[] = {
      {"connected", [](joystick_wrapper& s) { return s.connected(); }},
      {"button_pressed", [](joystick_wrapper& s) { return s.button_pressed(3); }},
      {"button_down", [](joystick_wrapper& s) { return s.button_down(3); }},
      {"button_up", [](joystick_wrapper& s) { return s.button_up(4); }},
      {"get_hat", [](joystick_wrapper& s) { return s.get_hat(0) == hat(-1, 0); }},
      {"get_axis", [](joystick_wrapper& s) { return s.get_axis(0) == 1.0; }},
      {"button_count", [](joystick_wrapper& s) { return s.button_count() > 0; }},
      {"hat_count", [](joystick_wrapper& s) { return s.hat_count() > 0; }},
      {"axis_count", [](joystick_wrapper& s) { return s.axis_count() > 0; }},
  };
  for (const auto& q : questions) {
    // A new session and wrapper per question, so no earlier question can have opened the device on
    // its behalf.
    auto sdl = std::make_unique<testsupport::sdl_session>();
    joystick_wrapper stick;
    process_events();
    auto pad = std::make_unique<testsupport::virtual_joystick>();
    pad->set_button(3, true);
    pad->set_hat(0, SDL_HAT_LEFT);
    // The get_axis question compares with exactly 1.0, so full deflection must not come out as
    // 32767 / 32768, about 0.99997.
    pad->set_axis(0, 32767);
    process_events();
    EXPECT_TRUE(q.sees_device(stick)) << q.what << ": plugged in";

    // The pad goes before the SDL session it lives in, and no pump follows, so the wrapper gets no
    // pumped event telling it that the device is gone.
    pad.reset();
    sdl.reset();
    EXPECT_FALSE(q.sees_device(stick)) << q.what << ": SDL stopped";
  }
}

// Of two controllers the first is used; when it is pulled out the other
// takes its place at the next pump, although no controller arrived.
TEST(joystick, the_other_controller_takes_over_when_the_first_is_pulled_out) {
  testsupport::sdl_session sdl;
  auto first = std::make_unique<testsupport::virtual_joystick>();
  testsupport::virtual_joystick second;
  process_events();  // both arrivals are taken before the wrapper exists
  joystick_wrapper stick;
  process_events();
  ASSERT_TRUE(stick.connected());

  first.reset();
  process_events();
  ASSERT_TRUE(stick.connected());
  // connected() alone would not show which pad is in use; a press made on the second one does.
  second.set_button(2, true);
  process_events();
  EXPECT_TRUE(stick.button_pressed(2));
}

// An arrival that never reached a pump (its event dropped) is still found
// within a second of idle frames.
TEST(joystick, a_controller_whose_arrival_was_dropped_is_found_soon) {
  testsupport::sdl_session sdl;
  joystick_wrapper stick;
  process_events();
  ASSERT_FALSE(stick.connected());
  testsupport::virtual_joystick pad;
  // Pumping first puts the arrival into the queue, where the flush can remove it. Without this,
  // the event could still turn up in a later pump and the test would prove nothing.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  bool found = false;
  // At up to 10 ms for an idle pump, 101 pumps come to about a second; the loop ends as soon as
  // the pad is found.
  for (int pump = 0; pump < 101 && !found; ++pump) {
    process_events();
    found = stick.connected();
  }
  EXPECT_TRUE(found);
}
