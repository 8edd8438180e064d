/*
 * Feeds made-up events into SDL's queue, runs process_events() and checks what the query functions
 * answer about that one pump. Presses, releases, wheel steps, text and quit last for a single
 * pump, so many tests pump a second time with nothing queued to see the answer expire. Held state
 * carries over from pump to pump until a release or a loss of focus. The last test measures real
 * time, uses other threads to end waits, and changes pacing settings that outlive an SDL session.
 */
#include "engine/input/events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/sdl_input.h"
#include "tests/support/wait_limit.h"

namespace {

// Keeps the order and the duplicates, so a test can compare the exact sequence of presses; events
// of other types are skipped and cannot disturb the comparison.
std::vector<int> buttons_down_in(const std::vector<SDL_Event>& events) {
  std::vector<int> out;
  for (const SDL_Event& e : events)
    if (e.type == SDL_MOUSEBUTTONDOWN) out.push_back(e.button.button);
  return out;
}

}  // namespace

TEST(events, a_key_is_pressed_for_exactly_one_pump_and_held_until_released) {
  testsupport::sdl_session sdl;
  testsupport::push_key_down(SDLK_a);
  process_events();
  EXPECT_TRUE(key_pressed(SDLK_a));
  EXPECT_TRUE(key_down(SDLK_a));
  EXPECT_FALSE(key_up(SDLK_a));
  EXPECT_FALSE(key_pressed(SDLK_b));

  process_events();
  EXPECT_FALSE(key_pressed(SDLK_a));
  EXPECT_TRUE(key_down(SDLK_a));

  testsupport::push_key_up(SDLK_a);
  process_events();
  EXPECT_TRUE(key_released(SDLK_a));
  EXPECT_FALSE(key_down(SDLK_a));
  EXPECT_TRUE(key_up(SDLK_a));

  process_events();
  EXPECT_FALSE(key_released(SDLK_a));
}

TEST(events, a_tap_within_one_pump_counts_as_pressed_but_not_held) {
  testsupport::sdl_session sdl;
  // Both the down and the up are queued before the pump, so one pump reports the two edges
  // together while the held state has already ended as up.
  testsupport::push_key(SDLK_SPACE);
  process_events();
  EXPECT_TRUE(key_pressed(SDLK_SPACE));
  EXPECT_TRUE(key_released(SDLK_SPACE));
  EXPECT_FALSE(key_down(SDLK_SPACE));
}

TEST(events, the_systems_key_repeat_is_no_new_press) {
  testsupport::sdl_session sdl;
  testsupport::push_key_down(SDLK_LEFT);
  process_events();
  SDL_Event repeat{};
  repeat.type = SDL_KEYDOWN;
  repeat.key.keysym.sym = SDLK_LEFT;
  repeat.key.keysym.scancode = SDL_SCANCODE_LEFT;
  // SDL sends a repeat with the same type, key and scancode as a real press; a non-zero repeat
  // field is what tells the two apart.
  repeat.key.repeat = 1;
  SDL_PushEvent(&repeat);
  process_events();
  EXPECT_FALSE(key_pressed(SDLK_LEFT));
  EXPECT_TRUE(key_down(SDLK_LEFT));
  EXPECT_EQ(current_scancode(), SDL_SCANCODE_UNKNOWN);
}

TEST(events, current_scancode_names_the_key_that_went_down_and_resets_each_pump) {
  testsupport::sdl_session sdl;
  // Bound once, before any key arrives, so it must refer to storage that each pump updates. If
  // current_scancode() returned a copy, this reference would keep the first value and the loop
  // below would fail.
  const int& bound = current_scancode();  // what the shared state keeps
  const struct {
    SDL_Keycode key;
    int scancode;
  } cases[] = {{SDLK_i, 12}, {SDLK_EQUALS, 46}, {SDLK_LEFTBRACKET, 47}, {SDLK_BACKSLASH, 49},
               {SDLK_QUOTE, 52}, {SDLK_BACKQUOTE, 53}, {SDLK_COMMA, 54}, {SDLK_PERIOD, 55}, {SDLK_SLASH, 56}};
  for (const auto& c : cases) {
    testsupport::push_key(c.key);
    process_events();
    EXPECT_EQ(bound, c.scancode) << SDL_GetKeyName(c.key);
    process_events();
    EXPECT_EQ(bound, 0) << "no key went down in this pump";
  }
}

TEST(events, lastevents_holds_the_pump_in_order_with_wheel_steps_as_buttons_4_and_5) {
  testsupport::sdl_session sdl;
  const std::vector<SDL_Event>& bound = lastevents();
  testsupport::push_mouse_button(SDL_BUTTON_LEFT, true);
  testsupport::push_wheel(2);
  testsupport::push_wheel(-1);
  testsupport::push_mouse_button(SDL_BUTTON_X1, true);
  testsupport::push_mouse_button(SDL_BUTTON_X2, true);
  process_events();
  // Wheel +2 becomes two presses of 4 and wheel -1 one press of 5. SDL's own numbers for X1 and X2
  // are also 4 and 5, so they are moved up to 6 and 7 to stay distinct from the wheel.
  EXPECT_EQ(buttons_down_in(bound), (std::vector<int>{SDL_BUTTON_LEFT, 4, 4, 5, 6, 7}));
  // The steps of one pump are summed: 2 - 1 = 1.
  EXPECT_EQ(mouse_wheel(), 1);
  EXPECT_TRUE(mouse_pressed(SDL_BUTTON_LEFT));
  EXPECT_TRUE(mouse_down(SDL_BUTTON_LEFT));

  process_events();
  EXPECT_TRUE(bound.empty());
  EXPECT_EQ(mouse_wheel(), 0);
  EXPECT_FALSE(mouse_pressed(SDL_BUTTON_LEFT));
  EXPECT_TRUE(mouse_down(SDL_BUTTON_LEFT));

  testsupport::push_mouse_button(SDL_BUTTON_LEFT, false);
  process_events();
  EXPECT_TRUE(mouse_released(SDL_BUTTON_LEFT));
  EXPECT_FALSE(mouse_down(SDL_BUTTON_LEFT));
}

TEST(events, losing_the_focus_lets_go_of_every_held_key) {
  testsupport::sdl_session sdl;
  testsupport::push_window_focus(true);
  testsupport::push_key_down(SDLK_w);
  process_events();
  EXPECT_TRUE(focus_gained());
  EXPECT_TRUE(window_focused());
  EXPECT_TRUE(key_down(SDLK_w));

  // No key-up is queued for W, so only the focus loss can clear its held state; otherwise the key
  // would stay down after the player switched windows.
  testsupport::push_window_focus(false);
  process_events();
  EXPECT_TRUE(focus_lost());
  EXPECT_FALSE(window_focused());
  EXPECT_FALSE(key_down(SDLK_w));
}

TEST(events, typed_text_and_quit_belong_to_their_pump) {
  testsupport::sdl_session sdl;
  // Two characters in three bytes of UTF-8, which must come back byte for byte.
  testsupport::push_text("h\xC3\xA9");
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  process_events();
  EXPECT_EQ(typed_text(), "h\xC3\xA9");
  EXPECT_TRUE(quit_requested());
  process_events();
  EXPECT_EQ(typed_text(), "");
  EXPECT_FALSE(quit_requested());
}

// An idle pump sleeps up to 10 ms; a held key paces it at 1 ms; a waiting
// event, a wake-up from another thread or queued work end the wait at once.
// For the checks of what ends a wait, the idle wait is made 2 s long: a
// wait that was ended is told from one that ran out by a second, however
// loaded the machine.
TEST(events, pacing_sleeps_when_idle_but_never_delays_what_arrives) {
  testsupport::sdl_session sdl;
  using clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  // The destructor puts the settings back even when an ASSERT leaves the test early; otherwise a 2
  // s idle wait would slow later tests in the same process.
  struct defaults_again {
    ~defaults_again() {
      set_idle_wait(milliseconds(0));
      set_frame_busy_check(nullptr);
      set_event_pacing(true);
    }
  } defaults_again;
  // Returns the average per pump, so one pump cut short by a stray event hardly moves the idle
  // figure.
  auto pump_time = [](int pumps) {
    const auto start = clock::now();
    for (int i = 0; i < pumps; ++i) process_events();
    return (clock::now() - start) / pumps;
  };
  auto timed_pump = [] {
    const auto start = clock::now();
    process_events();
    return clock::now() - start;
  };

  set_event_pacing(true);
  const auto idle = pump_time(30);
  EXPECT_GE(idle, milliseconds(8)) << "an idle pump sleeps";
  EXPECT_LT(idle, milliseconds(500)) << "but never long";

  // As much longer in a slower build, where a pump itself takes longer.
  constexpr milliseconds long_wait = testsupport::scaled(milliseconds(2000));
  // Both limits grow with the build's scale. Unscaled, an ended wait must take under 1000 ms, and
  // the full wait checked below at least 1500 ms.
  constexpr milliseconds well_before = long_wait / 2;
  set_idle_wait(long_wait);
  EXPECT_GE(timed_pump(), long_wait * 3 / 4) << "the idle wait is the one set";

  testsupport::push_key_down(SDLK_RIGHT);
  // This pump takes the key-down event itself, so the five timed next have only the held key to
  // keep them short.
  process_events();
  ASSERT_TRUE(key_down(SDLK_RIGHT));
  EXPECT_LT(pump_time(5), well_before) << "a held key repeats at the frame's pace";
  testsupport::push_key_up(SDLK_RIGHT);
  process_events();

  testsupport::push_key_down(SDLK_RETURN);
  EXPECT_LT(timed_pump(), well_before) << "a waiting key";
  EXPECT_TRUE(key_pressed(SDLK_RETURN));
  // Nothing held from here: the waits below are idle ones.
  testsupport::push_key_up(SDLK_RETURN);
  process_events();

  std::thread waker([] {
    std::this_thread::sleep_for(milliseconds(50));
    wake_frame();
  });
  const auto woken = timed_pump();
  // Joined before the checks, since destroying a thread that is still joinable terminates the
  // program.
  waker.join();
  EXPECT_LT(woken, well_before) << "a wake-up ends the wait";
  EXPECT_TRUE(lastevents().empty()) << "the wake-up is no event of the game";

  // A wake-up sent from another thread just as a pump starts, before or
  // inside its wait, is never lost.
  std::atomic<int> go{0};
  std::atomic<bool> stop{false};
  std::thread racer([&go, &stop] {
    // Spins without sleeping so that the wake-up lands as close as possible to the pump's start.
    // Remembering the last round seen gives one wake-up per round.
    for (int seen = 0; !stop;) {
      if (go.load() == seen) continue;
      seen = go.load();
      wake_frame();
    }
  });
  for (int round = 1; round <= 200; ++round) {
    go = round;
    const auto took = timed_pump();
    EXPECT_LT(took, well_before) << "round " << round;
    EXPECT_TRUE(lastevents().empty()) << "round " << round;
    // Stops at the first lost wake-up; waiting out 200 rounds of 2 s would take over six minutes.
    if (took >= well_before) break;
  }
  // Must come before the join, because the racer spins until it sees this.
  stop = true;
  racer.join();

  std::thread typist([] {
    std::this_thread::sleep_for(milliseconds(50));
    testsupport::push_key_down(SDLK_SPACE);
  });
  const auto typed = timed_pump();
  typist.join();
  EXPECT_LT(typed, well_before) << "a key that arrives during the wait ends it";
  ASSERT_EQ(lastevents().size(), 1u) << "and is all the pump holds";
  EXPECT_TRUE(key_pressed(SDLK_SPACE));
  testsupport::push_key_up(SDLK_SPACE);
  process_events();

  // Space was released above and nothing is queued, so the short pumps can only come from this
  // check.
  set_frame_busy_check([] { return true; });
  EXPECT_LT(pump_time(5), well_before) << "no wait while work is queued";
  // Removed first, so that the last measurement depends on pacing alone.
  set_frame_busy_check(nullptr);

  set_event_pacing(false);
  EXPECT_LT(pump_time(5), well_before) << "no wait without pacing";
}
