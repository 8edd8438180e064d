// Asking to leave a match: the refusals and the question.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/input/events.h"
#include "game/startup/leaving.h"
#include "globals/globals.h"
#include "tests/match/match_fixture.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

using namespace std::chrono_literals;
using testsupport::push_key;

namespace {

struct situation {
  const char* what;
  bool inve = false;
  std::string watching;
  bool died = false;
  std::string mapname = "arena";
  bool cannotexit = false;
  bool near2 = false;
};

void apply(const situation& s) {
  g.inve = s.inve;
  g.watching = s.watching;
  g.should_watch = !s.watching.empty();
  g.died = s.died;
  g.mapname = s.mapname;
  g.cannotexit = s.cannotexit;
  g.near2 = s.near2;
  g.aim = 3;
}

// Answers the question with these keys on the first pass of its loop.
void answer_with(std::vector<SDL_Keycode> keys) {
  g.netloop = [keys, done = false](bool, bool) mutable {
    if (done) return;
    done = true;
    for (SDL_Keycode key : keys) push_key(key);
  };
}

}  // namespace

// What Escape means when the player cannot simply leave.
TEST_F(match_test, LeavingIsSettledOrRefused) {
  struct row {
    situation s;
    std::vector<std::string> sent;
    std::vector<std::string> spoken;
  };
  const std::vector<row> rows = {
      {{"in a vehicle, watching", true, "bob"}, {"outmotor"}, {}},
      {{"watching", false, "bob"}, {"matchwatchstop"}, {}},
      {{"dead", false, "", true, "arena", true, true}, {}, {}},
      {{"dead in the lobby", false, "", true, "lobby"}, {}, {}},
      {{"hit and someone near", false, "", false, "arena", true, true},
       {},
       {"You have to wait 1 minutes to be able to exit after hit"}},
      {{"someone near", false, "", false, "arena", false, true}, {}, {"You cannot exit because someone near you"}},
  };
  connect();
  for (const row& r : rows) {
    apply(r.s);
    speech_.clear();
    exitfunction();
    EXPECT_EQ(requests_so_far(), r.sent) << r.s.what;
    EXPECT_EQ(speech_.lines(), r.spoken) << r.s.what;
    EXPECT_FALSE(g.x) << r.s.what;
  }
  // In a vehicle the watched player stays; watching alone stops it.
  apply({"in a vehicle, watching", true, "bob"});
  exitfunction();
  EXPECT_EQ(g.watching, "bob");
  apply({"watching", false, "bob"});
  exitfunction();
  EXPECT_FALSE(g.should_watch);
  EXPECT_EQ(g.aim, 0);
}

// The question and its answers. Each pass of the question runs the world
// (the scripted poll pushes the answer keys there).
TEST_F(match_test, TheQuestionIsAnsweredByKeys) {
  struct row {
    const char* what;
    situation s;
    std::vector<SDL_Keycode> keys;
    std::vector<std::string> spoken;
    bool leaves;
  };
  const std::vector<row> rows = {
      {"Enter confirms", {}, {SDLK_RETURN}, {leave_question, "exiting..."}, true},
      {"keypad Enter confirms", {}, {SDLK_KP_ENTER}, {leave_question, "exiting..."}, true},
      {"Escape cancels", {}, {SDLK_ESCAPE}, {leave_question, "canceled"}, false},
      {"Escape wins over Enter", {}, {SDLK_RETURN, SDLK_ESCAPE}, {leave_question, "canceled"}, false},
      {"an arrow asks again", {}, {SDLK_LEFT, SDLK_ESCAPE}, {leave_question, leave_question, "canceled"}, false},
      {"in the lobby nothing is refused",
       {"lobby", false, "", false, "lobby", true, true},
       {SDLK_RETURN},
       {leave_question, "exiting..."},
       true},
  };
  connect();
  for (const row& r : rows) {
    apply(r.s);
    g.x = false;
    g.xtimer.force(5000);
    speech_.clear();
    answer_with(r.keys);
    exitfunction();
    EXPECT_EQ(speech_.lines(), r.spoken) << r.what;
    EXPECT_EQ(g.x, r.leaves) << r.what;
    EXPECT_EQ(requests_so_far(), r.leaves ? std::vector<std::string>{"close"} : std::vector<std::string>{})
        << r.what;
    if (r.leaves) {
      EXPECT_LT(g.xtimer.elapsed(), 1000) << r.what;
    }
  }
}

// The controller's hat answers like the keys: left cancels, right
// confirms, and the answer waits until the hat is centred again.
TEST_F(match_test, TheControllerHatAnswers) {
  testsupport::virtual_joystick stick;
  connect();
  for (const Uint8 direction : {SDL_HAT_LEFT, SDL_HAT_RIGHT}) {
    speech_.clear();
    g.x = false;
    const bool confirm = direction == SDL_HAT_RIGHT;
    std::thread release;
    bool answered_while_held = false;
    g.netloop = [&, done = false](bool, bool) mutable {
      if (done) return;
      done = true;
      stick.set_hat(0, direction);
      // The hat is centred again only once the client's next pump took the
      // press: the question looks at the hat before that pump, and a press
      // ended on a clock could end, on a loaded machine, before it looked.
      // It is then held a while longer, in which no answer may come.
      release = std::thread([&] {
        const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
        while (SDL_HasEvent(SDL_JOYHATMOTION) && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(1ms);
        }
        answered_while_held = speech_.wait_for(confirm ? "exiting..." : "canceled", 500ms);
        stick.set_hat(0, SDL_HAT_CENTERED);
      });
    };
    exitfunction();
    release.join();
    EXPECT_FALSE(answered_while_held) << "answered before the hat was centred";
    EXPECT_EQ(speech_.lines(), (std::vector<std::string>{leave_question, confirm ? "exiting..." : "canceled"}));
    EXPECT_EQ(g.x, confirm);
    EXPECT_EQ(g.stick.get_hat(0), (std::pair{0, 0}));
  }
}

namespace {

// The window's close button, in a child of the test: the quit handler must
// end the program.
[[noreturn]] void close_the_window() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  process_events();
  std::_Exit(3);  // the handler did not end the program
}

}  // namespace

// Closing the window (SIGTERM arrives the same way) leaves as a confirmed
// leave does: the server hears "close" and a graceful disconnect instead of
// finding out at its time-out, and the settings are saved.
TEST_F(match_test, closing_the_window_says_goodbye_to_the_server) {
  testsupport::temp_dir dir;
  const auto saved = dir / "saved";
  // The process ends in the handler, so it runs in a child of the test.
  EXPECT_EXIT(
      {
        connect(server_count::skip);
        g.connected = true;
        g.name = "closing";
        g.writeprefs = [saved] { testsupport::write_file(saved, g.name); };
        end_on_window_close();
        close_the_window();
      },
      testing::ExitedWithCode(0), "");
  EXPECT_TRUE(server_.wait_for(0, "close", 0ms));
  // The child is gone: a client that left without a word would still end
  // its connection, at the server's time-out; only the word counts here.
  ASSERT_TRUE(server_.wait_disconnected());
  EXPECT_EQ(server_.leaves(), 1) << "the server found out at its time-out";
  EXPECT_EQ(testsupport::read_file(saved), "closing");
}

// Closing the window while the game is still starting, before the settings
// are read, ends the program at once: nothing is saved over them and no
// server is told.
TEST_F(match_test, closing_the_window_during_start_up_ends_at_once) {
  EXPECT_EXIT(
      {
        g.connected = false;
        g.writeprefs = [] { std::_Exit(4); };  // the settings are not read yet
        end_on_window_close_before_settings();
        close_the_window();
      },
      testing::ExitedWithCode(0), "");
}
