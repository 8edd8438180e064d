// A long menu: each key answered as in a short one, and frames that cost
// what a short menu's do.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "tests/menu/menu_fixture.h"

namespace {

using sorvel::menu;

std::string long_menu_entry(int i) { return "Entry " + std::to_string(i); }

// What one scripted run of a menu saw.
struct long_menu_run {
  int chosen = -1;
  // Frames whose callback found a second owner of the menu's sound pool:
  // a copy of the menu alive while the frame ran.
  int frames_with_a_copy = 0;
  double idle_frame_median_s = 0;
};

// Runs `m` through the real loop: Down, End and Up, each a few frames
// apart, then Enter. Between Down and End come frames without keys, each
// timed from one callback to the next.
long_menu_run run_long_menu_script(menu& m) {
  using clock = std::chrono::steady_clock;
  constexpr int timed_from = 4, timed_to = 45;
  struct frame_log {
    int frame = 0;
    clock::time_point last;
    std::vector<double> idle_s;
  };
  auto log = std::make_shared<frame_log>();
  long_menu_run seen;
  m.callback = [log, &seen](menu& self) {
    const clock::time_point now = clock::now();
    const int f = log->frame++;
    if (self.pool.use_count() > 1) ++seen.frames_with_a_copy;
    if (f > timed_from && f <= timed_to) log->idle_s.push_back(std::chrono::duration<double>(now - log->last).count());
    log->last = now;
    if (f == 0) testsupport::push_key(SDLK_DOWN);
    if (f == timed_to + 1) testsupport::push_key(SDLK_END);
    if (f == timed_to + 4) testsupport::push_key(SDLK_UP);
    if (f == timed_to + 8) testsupport::push_key(SDLK_RETURN);
    // A run that did not end on the Enter must not hang the test.
    if (f > timed_to + 40) testsupport::push_key(SDLK_ESCAPE);
  };
  seen.chosen = m.run("Shop", true, 0);
  std::nth_element(log->idle_s.begin(), log->idle_s.begin() + static_cast<long>(log->idle_s.size() / 2),
                   log->idle_s.end());
  seen.idle_frame_median_s = log->idle_s[log->idle_s.size() / 2];
  return seen;
}

}  // namespace

TEST(MenuLength, AMillionEntriesAnswerEachKeyAndCostAFrameWhatTenDo) {
  menutest::menu_env env;
  double idle_frame_s[2] = {0, 0};
  const int sizes[2] = {10, 1'000'000};
  for (int k = 0; k < 2; ++k) {
    const int n = sizes[k];
    SCOPED_TRACE(std::to_string(n) + " entries");
    menu m;
    for (int i = 1; i <= n; ++i) m.add_item_tts(long_menu_entry(i), "entry" + std::to_string(i));
    env.speech.clear();
    const long_menu_run seen = run_long_menu_script(m);
    EXPECT_EQ(seen.chosen, n - 1);
    EXPECT_EQ(env.speech.lines(),
              (std::vector<std::string>{"Shop", "Entry 1", "Entry 2", long_menu_entry(n), long_menu_entry(n - 1)}));
    EXPECT_EQ(seen.frames_with_a_copy, 0);
    idle_frame_s[k] = seen.idle_frame_median_s;
  }
  // A copy of the list in every frame costs a million entries some
  // thousand times what ten cost; nothing that looks at one entry comes
  // near twenty times.
  EXPECT_LT(idle_frame_s[1], 20 * idle_frame_s[0] + 0.5e-3)
      << "a frame: " << idle_frame_s[0] * 1e6 << " us with 10 entries, " << idle_frame_s[1] * 1e6
      << " us with 1,000,000";
}
