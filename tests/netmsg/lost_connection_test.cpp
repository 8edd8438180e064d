// A server that goes away during a match: the client says so, clears the
// match and logs in again from the top level, not nested in the old frame.
#include <gtest/gtest.h>

#include <atomic>

#include "game/netmsg/netloop.h"
#include "game/startup/top_level.h"
#include "globals/globals.h"
#include "net/login.h"
#include "tests/login/login_fixture.h"

using namespace logintest;
using testsupport::received_packet;
using testsupport::scripted_server;

namespace {
struct second_match {};
}  // namespace

TEST(LostConnection, SpeaksResetsAndLogsInAgainFromTheTopLevel) {
  login_env env;
  std::atomic<int> logins{0};
  env.server.on_receive([&](scripted_server& s, const received_packet& p) {
    if (p.channel == 0 && p.data.rfind("login ", 0) == 0) {
      ++logins;
      s.send(0, "loggedin");
    }
    if (p.channel == 0 && p.data == "in the match" && logins == 1) s.drop();
  });
  std::vector<std::string> steps;
  int games = 0;
  bool first_match_on_stack = false;
  g.reset = [&](bool) {
    steps.push_back("reset");
    g.connected = false;
    g.n.disconnect_peer(g.n.peer);
  };
  g.delay = [&](int ms) { steps.push_back("delay " + std::to_string(ms)); };
  g.game = [&](bool) {
    steps.push_back("game");
    if (++games == 2) {
      // The first match and the login around it were left, not nested into.
      EXPECT_FALSE(first_match_on_stack);
      throw second_match{};
    }
    first_match_on_stack = true;
    struct leaving {
      bool& flag;
      ~leaving() { flag = false; }
    } on_leave{first_match_on_stack};
    g.n.send_reliable(0, "in the match", 0);
    while (true) netloop();
  };
  top_level_steps top = default_top_level_steps();
  EXPECT_THROW(run_top_level([] { net::login(); }, top), second_match);

  EXPECT_EQ(logins, 2);
  EXPECT_EQ(steps, (std::vector<std::string>{"game", "reset", "delay 2000", "game"}));
  EXPECT_TRUE(env.speech.wait_for("Connection lost from the server.", std::chrono::milliseconds(0)));
}
