// The frame's leave path and the top-level loop that leaving and entering
// go through.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/input/events.h"
#include "engine/speech/speech.h"
#include "game/controls/kalvoraloop.h"
#include "game/netmsg/netloop.h"
#include "game/startup/match_entry.h"
#include "game/startup/top_level.h"
#include "globals/globals.h"
#include "globals/unwind.h"
#include "tests/match/match_fixture.h"
#include "tests/support/wait_limit.h"

using testsupport::push_key;

// Escape while falling: without a watched player the frame just ends; with
// one, the key stops the watching.
TEST_F(match_test, EscapeWhileFalling) {
  connect();
  g.falling = true;
  // The fall's own steps (one tile each 90 ms) are not what is tried here;
  // on a loaded machine 90 ms pass before the frame and one would be sent.
  g.falltime = 1e9;
  g.watching = "";
  push_key(SDLK_ESCAPE);
  kalvoraloop();
  EXPECT_TRUE(speech_.lines().empty());
  EXPECT_TRUE(requests_so_far().empty());

  g.watching = "bob";
  push_key(SDLK_ESCAPE);
  kalvoraloop();
  EXPECT_EQ(requests_so_far(), std::vector<std::string>{"matchwatchstop"});
  EXPECT_EQ(g.watching, "bob");  // stopped by the server's answer
}

// Messages already queued do not wait for later frames: one frame takes
// them all, one per network poll and in the order sent, and the next frame
// has nothing left to take. Only a frame whose time for the network is
// spent (a loaded machine) may leave some for the next one.
TEST_F(match_test, AFrameTakesEveryQueuedMessageInOrder) {
  using clock = std::chrono::steady_clock;
  connect();
  int polls = 0;
  clock::time_point first_poll_done{};
  g.netloop = [&polls, &first_poll_done](bool events, bool request) {
    netloop(events, request);
    if (++polls == 1) first_poll_done = clock::now();
  };
  const std::vector<std::string> texts{"first notice", "second notice", "third notice"};
  for (const auto& text : texts) server_.send(0, text);
  // The client has acknowledged all three: its host holds them.
  ASSERT_TRUE(server_.wait_delivered()) << "the scripted server's messages did not arrive";
  const auto deadline = clock::now() + testsupport::wait_limit;
  while (!g.n.pending() && clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(g.n.pending()) << "nothing arrived from the scripted server";

  kalvoraloop();
  const auto frame_time = clock::now() - first_poll_done;
  if (g.n.pending()) {
    EXPECT_GE(frame_time, std::chrono::milliseconds(1)) << "the frame left messages queued with time to spare";
  } else {
    EXPECT_EQ(speech_.lines(), texts);
    EXPECT_EQ(polls, 3);
  }
  // Whatever a slow frame left is taken by the next ones, in order.
  while (g.n.pending() && clock::now() < deadline) kalvoraloop();
  EXPECT_EQ(speech_.lines(), texts);
  EXPECT_FALSE(g.n.pending());
  const int before = polls;
  kalvoraloop();
  EXPECT_EQ(polls, before + 1);  // an idle frame polls once
  EXPECT_EQ(speech_.lines(), texts);
}

// A frame that finds server messages already queued, the wake-up their
// arrival sent taken by the frame before (as when a loaded frame left some),
// does not sleep in its wait for input while they wait.
TEST_F(match_test, AFrameWithMessagesQueuedDoesNotSleep) {
  using clock = std::chrono::steady_clock;
  connect();
  server_.send(0, "queued notice");
  ASSERT_TRUE(server_.wait_delivered()) << "the scripted server's message did not arrive";
  const auto deadline = clock::now() + testsupport::wait_limit;
  while (!g.n.pending() && clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(g.n.pending()) << "nothing arrived from the scripted server";
  process_events();  // takes the wake-up
  set_idle_wait(std::chrono::seconds(20));
  const auto start = clock::now();
  process_events();
  const auto slept = clock::now() - start;
  set_idle_wait(std::chrono::milliseconds(0));
  EXPECT_LT(slept, std::chrono::seconds(10));
  EXPECT_TRUE(g.n.pending());
}

// Escape during a jump does not ask.
TEST_F(match_test, EscapeDuringAJumpIsIgnored) {
  g.jumping = true;
  push_key(SDLK_ESCAPE);
  kalvoraloop();
  EXPECT_TRUE(speech_.lines().empty());
}

// A confirmed leave is carried out by the first frame that finds the
// leave timer past 0 ms: the match is reset, then the frame is unwound to
// the top level for the account screen.
TEST_F(match_test, AConfirmedLeaveResetsAndUnwinds) {
  connect();
  g.inthegame = true;
  g.x = true;
  g.xtimer.force(1);
  EXPECT_THROW(kalvoraloop(), unwind_to_account_screen);
  EXPECT_FALSE(g.inthegame);
  EXPECT_TRUE(g.x);  // stays until the next match entry
  EXPECT_TRUE(server_.wait_disconnected());
}

// The top level starts each step afresh and goes back to the start when a
// login returns without a match.
TEST_F(match_test, TopLevelRunsTheNextStep) {
  std::vector<std::string> steps;
  int starts = 0;
  top_level_steps hooks{
      .login = [&] { steps.push_back("login"); },
      .account_screen =
          [&] {
            steps.push_back("account screen");
            if (steps.size() == 2) throw unwind_to_login{};  // "log in" chosen
          },
  };
  run_top_level(
      [&] {
        steps.push_back("main menu");
        if (++starts <= 2) throw unwind_to_account_screen{};
      },
      hooks);
  // Leaving the account screen after a left match leads to the main menu.
  EXPECT_EQ(steps, (std::vector<std::string>{"main menu", "account screen", "login", "main menu",
                                             "account screen", "main menu"}));
}

// Leaving and entering a thousand times: every cycle goes Escape, the
// question, Enter, reset, the account screen, a login and the match entry
// again, and the stack is exactly as deep at the same point of each cycle.
TEST_F(match_test, LeavingAndEnteringDoesNotGrowTheStack) {
  constexpr int cycles = 1000;
  struct finished {};
  int logins = 0;
  std::vector<const void*> poll_depth;
  std::vector<const void*> login_depth;
  bool polled_this_cycle = false;

  g.netloop = [&](bool, bool) {
    if (!polled_this_cycle) {
      polled_this_cycle = true;
      poll_depth.push_back(__builtin_frame_address(0));
    }
    // While the question is open, answer it.
    if (!g.x && last_spoken_text() == leave_question) push_key(SDLK_RETURN);
  };
  top_level_steps hooks{
      .login =
          [&] {
            login_depth.push_back(__builtin_frame_address(0));
            if (++logins > cycles) throw finished{};
            polled_this_cycle = false;
            push_key(SDLK_ESCAPE);
            game(true);
          },
      .account_screen = [] { throw unwind_to_login{}; },
  };
  EXPECT_THROW(run_top_level([] { throw unwind_to_login{}; }, hooks), finished);

  ASSERT_EQ(logins, cycles + 1);
  ASSERT_EQ(poll_depth.size(), static_cast<size_t>(cycles));
  for (int i = 1; i < cycles; ++i) {
    ASSERT_EQ(poll_depth[i], poll_depth[0]) << "cycle " << i;
    ASSERT_EQ(login_depth[i], login_depth[0]) << "cycle " << i;
  }
  // Every cycle asked and confirmed.
  int confirmations = 0;
  for (const auto& line : speech_.lines()) confirmations += line == "exiting...";
  EXPECT_EQ(confirmations, cycles);
}
