// The ten seconds before the next connection attempt: Escape leaves for the
// account screen at once, and a window close is handled at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "engine/input/events.h"
#include "engine/speech/miscellaneous.h"
#include "globals/globals.h"
#include "net/login.h"
#include "tests/login/login_fixture.h"

using namespace logintest;
using namespace testsupport;
using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

namespace {

// The login's first attempt ends in the retry wait at once: the server
// drops the connection at the login request. The wait is the game's own.
void first_attempt_fails(login_env& env) {
  env.server.on_receive([](scripted_server& s, const received_packet& p) {
    if (p.channel == 0 && p.data.rfind("login ", 0) == 0) s.drop();
  });
  g.delay = [&env](int ms) {
    env.delays.push_back(ms);
    delay(ms);
  };
}

// Far less than the ten seconds of the wait, far more than a loaded
// machine needs to answer a key.
constexpr auto at_once = 5s;

}  // namespace

TEST(LoginRetryWait, EscapeLeavesTheWaitForTheAccountScreenAtOnce) {
  login_env env;
  first_attempt_fails(env);
  clock_type::time_point pressed, answered;
  {
    scripted_player p(env.speech, [&](scripted_player& me) {
      if (!me.hear(retry_text)) return;
      pressed = clock_type::now();
      me.press(SDLK_ESCAPE);
      if (!me.hear("Account settings")) return;
      answered = clock_type::now();
      me.press(SDLK_ESCAPE);
    });
    net::login();
    EXPECT_TRUE(p.ok());
  }
  EXPECT_LT(answered - pressed, at_once);
  EXPECT_EQ(env.delays, std::vector<int>{10000});
  EXPECT_EQ(env.games, 0);
  EXPECT_EQ(env.server.connections(), 1) << "no second attempt";
}

TEST(LoginRetryWait, AWindowCloseIsHandledAtOnce) {
  struct closed {};
  login_env env;
  first_attempt_fails(env);
  std::atomic<bool> asked{false};
  clock_type::time_point pressed;
  clock_type::time_point handled;
  set_quit_handler([&] {
    handled = clock_type::now();
    throw closed{};
  });
  {
    scripted_player p(env.speech, [&](scripted_player& me) {
      if (!me.hear(retry_text)) return;
      pressed = clock_type::now();
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      asked = true;
    });
    EXPECT_THROW(net::login(), closed);
  }
  set_quit_handler(nullptr);
  ASSERT_TRUE(asked);
  EXPECT_LT(handled - pressed, at_once);
}
