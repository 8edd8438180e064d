// The login against a scripted server: the exchange in order, the pre-game
// messages, device authorization, refusals, and the waits that must end.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/sound/audio.h"
#include "engine/sound/sound.h"
#include "globals/globals.h"
#include "globals/unwind.h"
#include "menu/settings_menu.h"
#include "net/frontend_screens.h"
#include "net/login.h"
#include "net/net_state.h"
#include "tests/login/login_fixture.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

using namespace logintest;
using namespace std::chrono_literals;
using testsupport::received_packet;
using testsupport::scripted_server;

TEST(Login, SendsTokenThenLoginRequestAndEntersTheGame) {
  login_env env;
  answer_login(env.server, {"loggedin"});
  net::login();

  EXPECT_EQ(env.games, 1);
  std::vector<std::string> expected = {token, env.login_request()};
  EXPECT_EQ(env.sent(), expected);
  for (const auto& p : env.server.packets()) EXPECT_TRUE(p.reliable);
  EXPECT_TRUE(g.connected);
  auto said = env.speech.lines();
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(said[0], "connecting to the server, please wait...");
  EXPECT_EQ(said[1], "Logging in ...");
}

// The menu music, playing while the login waits, fades out to silence and
// stops once the match starts: it does not play on through the match.
TEST(Login, TheMenuMusicFadesOutAsTheMatchStarts) {
  login_env env;
  ASSERT_TRUE(open_login_sounds());
  g.mus = std::make_shared<sound>();
  ASSERT_TRUE(g.mus->load("music.ogg"));
  g.mus->volume = -30;
  g.mus->player.stationary = true;
  ASSERT_TRUE(g.mus->play_looped());

  answer_login(env.server, {"loggedin"});
  net::login();
  ASSERT_EQ(env.games, 1);
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  while (g.mus->player.playing() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(g.mus->player.playing()) << "the menu music plays on in the match";
  EXPECT_EQ(float(g.mus->volume), -100.0f);  // faded down, not cut off
  EXPECT_TRUE(g.mus->loaded());
}

TEST(Login, PreGameMessagesSetPositionAndFacingAndBadOnesAreDropped) {
  login_env env;
  // "x" without a number and a fractional facing are dropped; a map text
  // that contains the word "banned" does not refuse the login.
  answer_login(env.server, {"x 12.5", "y -3", "z 2", "facing 90", "x", "facing 4.5", "y abc",
                            "mapdata map banned-zone 1 2 3", "loggedin"});
  g.me = {};
  net::login();

  EXPECT_EQ(env.games, 1);
  EXPECT_DOUBLE_EQ(g.me.x, 12.5);
  EXPECT_DOUBLE_EQ(g.me.y, -3);
  EXPECT_DOUBLE_EQ(g.me.z, 2);
  EXPECT_EQ(g.facing, 90);
}

struct refusal_case {
  const char* reply;
  const char* dialog;
};

class LoginRefusal : public ::testing::TestWithParam<refusal_case> {};

// Every refusal shows its dialog, then the account screen, and ends the
// login: nothing more is sent and the game is not entered.
TEST_P(LoginRefusal, ShowsDialogThenAccountScreenAndEndsTheWait) {
  login_env env;
  answer_login(env.server, {GetParam().reply});
  scripted_player p(env.speech, [&](scripted_player& me) {
    if (me.hear(GetParam().dialog)) me.press(SDLK_RETURN);
    if (me.hear("Account settings")) me.press(SDLK_ESCAPE);
  });
  net::login();

  EXPECT_TRUE(p.ok());
  EXPECT_EQ(env.games, 0);
  EXPECT_EQ(env.sent().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LoginRefusal,
    ::testing::Values(
        refusal_case{"banned for cheating", "for cheating"},
        // The prefix goes once; the server's own text keeps its words.
        refusal_case{"banned you were banned twice", "you were banned twice"},
        refusal_case{"bannedforever", "bannedforever"},
        refusal_case{"message The server is full", "The server is full"},
        refusal_case{"message about message texts", "about message texts"},
        refusal_case{"verifyincorrect", "Invalid code"},
        refusal_case{"alreadyin", "This user is already loged in"},
        refusal_case{"doesnotexist", "No such account exists."},
        refusal_case{"wrongpass", "The password provided for this account is not correct"},
        refusal_case{"wrongmail", "The eMail provided for this account is not correct"},
        refusal_case{"oldver",
                     "Your version is an old version. Please re-download the game from the website."},
        refusal_case{"you are banned", "you only have right to create one account per computer"}),
    [](const ::testing::TestParamInfo<refusal_case>& info) { return "reply" + std::to_string(info.index); });

// The question as the player hears it, word for word.
const std::string verify_question =
    "You have tried to log into this account from a different computer than the one in which it is "
    "created. To be sure you are indeed the owner, we will send an verification code to the email "
    "address you wrote when creating this account. Please enter the code you received, to "
    "authorize this computer. After you authorize this computer, you can log into your account "
    "from this computer and all your other authorized computers. You can later on remove the "
    "authorization from the game menu from any of the your authorized computers. Do you want to "
    "authorize this computer?";

namespace {

// A server to which this computer is new: the first login is answered by
// the question (and `with_question` after it), the code is accepted, and
// the login after it succeeds.
void ask_for_a_code_once(scripted_server& server, std::atomic<int>& logins,
                         std::vector<std::string> with_question = {}) {
  server.on_receive([&logins, with_question](scripted_server& s, const received_packet& p) {
    if (p.channel != 0) return;
    if (p.data.rfind("login ", 0) == 0) {
      if (++logins > 1) return s.send(0, "loggedin");
      s.send(0, "verify");
      for (const auto& text : with_question) s.send(0, text);
    } else if (p.data.rfind("verifycode ", 0) == 0) {
      s.send(0, "verifycorrect");
    }
  });
}

// "Yes" (the first entry), then the code.
void authorize_with_code(scripted_player& me) {
  me.press(SDLK_RETURN);
  if (me.hear("Please enter the code sent to your mail.")) {
    me.type("73914");
    me.press(SDLK_RETURN);
  }
}

}  // namespace

TEST(Login, DeviceAuthorizationSendsTheCodeAndLogsInAfterItIsAccepted) {
  login_env env;
  std::atomic<int> logins{0};
  ask_for_a_code_once(env.server, logins);
  scripted_player p(env.speech, [&](scripted_player& me) {
    if (me.hear(verify_question)) authorize_with_code(me);
  });
  net::login();

  EXPECT_TRUE(p.ok());
  EXPECT_EQ(env.games, 1);
  std::vector<std::string> expected = {token,
                                       env.login_request(),
                                       "sendverify anna",
                                       "verifycode anna 73914 " + g.compid,
                                       env.login_request()};
  EXPECT_EQ(env.sent(), expected);
  EXPECT_TRUE(env.speech.wait_for("Verifying code ...", 0ms));
}

// While the authorization question is open the connection is kept
// serviced: what the server sends meanwhile is let go, not applied once
// the code has been given.
TEST(Login, WhatArrivesWhileTheAuthorizationQuestionIsOpenIsLetGo) {
  login_env env;
  const double start_x = g.me.x;
  ASSERT_NE(start_x, 9.0);
  std::atomic<int> logins{0};
  ask_for_a_code_once(env.server, logins, {"x 9"});
  scripted_player p(env.speech, [&](scripted_player& me) {
    if (me.hear(verify_question) && env.server.wait_delivered()) authorize_with_code(me);
  });
  net::login();

  EXPECT_TRUE(p.ok());
  EXPECT_EQ(env.games, 1);
  EXPECT_EQ(g.me.x, start_x) << "the place sent during the question was applied after it";
}

// Declining, or giving no code, shows the account screen and ends the
// login (the server has nothing more to say); no code goes to the server.
struct authorization_case {
  bool accept;
  std::vector<std::string> sent_after_login;
};

class UnfinishedAuthorization : public ::testing::TestWithParam<authorization_case> {};

TEST_P(UnfinishedAuthorization, EndsAtTheAccountScreenWithoutSendingACode) {
  login_env env;
  answer_login(env.server, {"verify"});
  scripted_player p(env.speech, [&](scripted_player& me) {
    if (!me.hear(verify_question)) return;
    if (GetParam().accept) {
      me.press(SDLK_RETURN);
      if (me.hear("Please enter the code sent to your mail.")) me.press(SDLK_RETURN);
      if (me.hear("Code cannot be blank")) me.press(SDLK_RETURN);
    } else {
      me.press(SDLK_DOWN);
      if (me.hear_entry("No")) me.press(SDLK_RETURN);
    }
    if (me.hear("Account settings")) me.press(SDLK_ESCAPE);
  });
  net::login();

  EXPECT_TRUE(p.ok());
  EXPECT_EQ(env.games, 0);
  std::vector<std::string> expected = {token, env.login_request()};
  for (const auto& text : GetParam().sent_after_login) expected.push_back(text);
  EXPECT_EQ(env.sent(), expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, UnfinishedAuthorization,
                         ::testing::Values(authorization_case{false, {}},
                                           authorization_case{true, {"sendverify anna"}}),
                         [](const ::testing::TestParamInfo<authorization_case>& info) {
                           return info.param.accept ? std::string("BlankCode") : std::string("Declined");
                         });

TEST(Login, WithoutAnAccountNothingConnects) {
  login_env env;
  g.password.clear();
  scripted_player p(env.speech, [&](scripted_player& me) {
    if (me.hear("An account is not established. Please set up or create an account if you have one."))
      me.press(SDLK_RETURN);
    if (me.hear("Account settings")) me.press(SDLK_ESCAPE);
  });
  const int last_attempt = g.n.peer;
  net::login();

  EXPECT_TRUE(p.ok());
  // Each attempt to connect gets an id of its own: with none started,
  // nothing can reach the server later either.
  EXPECT_EQ(g.n.peer, last_attempt);
  EXPECT_EQ(env.server.connections(), 0);
}

TEST(Login, SilentServerGivesTheRetryTextAfterTenSeconds) {
  login_env env;
  // Nothing answers on this port: the connection never comes up.
  net::netport = 9;
  g.delay = [&](int ms) {
    env.delays.push_back(ms);
    throw stop_here{};
  };
  auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(net::login(), stop_here);
  auto waited = std::chrono::steady_clock::now() - started;

  EXPECT_GE(waited, 10s);
  EXPECT_LT(waited, 20s);  // not ENet's own time-out of about 30 s
  EXPECT_EQ(env.delays, std::vector<int>{10000});
  auto said = env.speech.lines();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), retry_text);
}

// A server that takes the connection and never answers the login is timed
// out like one that never comes up, instead of keeping the player waiting.
TEST(Login, ServerThatNeverAnswersGivesTheRetryTextAfterTenSeconds) {
  login_env env;
  env.server.on_receive([](scripted_server&, const received_packet&) {});
  g.delay = [&](int ms) {
    env.delays.push_back(ms);
    throw stop_here{};
  };
  EXPECT_THROW(net::login(), stop_here);
  ASSERT_TRUE(env.speech.wait_for("Logging in ...", 0ms));
  EXPECT_EQ(env.delays, std::vector<int>{10000});
  auto said = env.speech.lines();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), retry_text);
  EXPECT_EQ(env.server.connections(), 1);
}

// A server that drops the connection while the login waits for its verdict
// counts as a server that did not answer: the client tries again.
TEST(Login, DroppedConnectionDuringTheWaitRetries) {
  login_env env;
  std::atomic<int> logins{0};
  env.server.on_receive([&](scripted_server& s, const received_packet& p) {
    if (p.channel == 0 && p.data.rfind("login ", 0) == 0 && ++logins == 1) s.drop();
    else if (p.channel == 0 && p.data.rfind("login ", 0) == 0) s.send(0, "loggedin");
  });
  net::login();

  EXPECT_EQ(env.games, 1);
  EXPECT_EQ(logins, 2);
  EXPECT_EQ(env.delays, std::vector<int>{10000});
  EXPECT_TRUE(env.speech.wait_for(retry_text, 0ms));
}

// The question drops whatever arrives while it is open, a disconnect too: a
// server that went away meanwhile must not leave the login waiting for a
// verdict that can never come.
TEST(Login, ServerLostWhileTheAuthorizationQuestionIsOpenRetries) {
  login_env env;
  std::atomic<int> logins{0};
  env.server.on_receive([&](scripted_server& s, const received_packet& p) {
    if (p.channel != 0 || p.data.rfind("login ", 0) != 0) return;
    if (++logins == 1) {
      s.send(0, "verify");
      s.drop();
    } else {
      s.send(0, "loggedin");
    }
  });
  scripted_player p(env.speech, [&](scripted_player& me) {
    if (!me.hear(verify_question)) return;
    // Until the client has noticed the vanished server: ENet gives up on a
    // silent peer after 5 s at the least and 30 s at the most, the longer
    // the slower its round trips were (a loaded machine). A probe on a
    // channel the script ignores fails from then on.
    const auto limit = std::chrono::steady_clock::now() + 10s + testsupport::wait_limit;
    while (g.n.send_reliable(0, "probe", 5) && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(100ms);
    me.press(SDLK_RETURN);
    bool at_code_prompt = false;
    me.hear_if([&](const std::string& line) {
      at_code_prompt = line == "Please enter the code sent to your mail.";
      return at_code_prompt || line == retry_text;
    });
    if (at_code_prompt) {  // the fault: find the way out so the test ends
      me.press(SDLK_ESCAPE);
      if (me.hear("Code cannot be blank")) me.press(SDLK_RETURN);
      if (me.hear("Account settings")) me.press(SDLK_ESCAPE);
    }
  });
  net::login();

  EXPECT_EQ(env.games, 1);
  std::vector<std::string> expected = {token, env.login_request(), token, env.login_request()};
  EXPECT_EQ(env.sent(), expected);
  EXPECT_EQ(env.delays, std::vector<int>{10000});
}

// Escape while waiting leaves the login: the account screen opens, and
// whichever way the player leaves it the main menu comes next, with the
// connection left behind properly. A server that never answers (or never
// takes the connection) must not pull the player back into the wait.
struct leave_wait_case {
  const char* name;
  bool server_listens;  // false: the connection never comes up
  bool back_entry;      // leave the account screen by its Back entry, else Escape
};

void PrintTo(const leave_wait_case& c, std::ostream* out) { *out << c.name; }

class LeavingTheWait : public ::testing::TestWithParam<leave_wait_case> {};

TEST_P(LeavingTheWait, LeadsToTheMainMenuAndLeavesTheConnection) {
  const leave_wait_case& c = GetParam();
  login_env env;
  env.server.on_receive([](scripted_server&, const received_packet&) {});
  if (!c.server_listens) net::netport = 9;
  // A wait that went on after all would reach its retry; stop there.
  g.delay = [&](int ms) {
    env.delays.push_back(ms);
    throw stop_here{};
  };
  scripted_player p(env.speech, [&](scripted_player& me) {
    if (!me.hear("Main menu")) return;
    me.press(SDLK_RETURN);  // "Log in" is the first entry
    if (!me.hear(c.server_listens ? "Logging in ..." : "connecting to the server, please wait...")) return;
    me.press(SDLK_ESCAPE);
    if (!me.hear("Account settings")) return;
    if (c.back_entry) {
      me.press(SDLK_END);
      if (!me.hear_entry("Back")) return;
      me.press(SDLK_RETURN);
    } else {
      me.press(SDLK_ESCAPE);
    }
    // Heard within the default limit, which outlasts the wait's own time-out:
    // a wait that went on reaches its retry (and the stop above) first,
    // before the lost script starts pressing Escape.
    if (me.hear("Main menu")) me.press(SDLK_ESCAPE);
  });
  EXPECT_NO_THROW(mainmenu());

  EXPECT_TRUE(p.ok());
  EXPECT_EQ(env.games, 0);
  EXPECT_TRUE(env.delays.empty());
  EXPECT_FALSE(env.speech.wait_for(retry_text, 0ms));
  EXPECT_FALSE(g.connected);
  if (c.server_listens) {
    EXPECT_TRUE(env.server.wait_disconnected());
    std::vector<std::string> expected = {token, env.login_request()};
    EXPECT_EQ(env.sent(), expected);
  } else {
    EXPECT_EQ(env.server.connections(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingTheWait,
                         ::testing::Values(leave_wait_case{"SilentServerEscape", true, false},
                                           leave_wait_case{"SilentServerBack", true, true},
                                           leave_wait_case{"NoServerBack", false, true}),
                         [](const ::testing::TestParamInfo<leave_wait_case>& info) {
                           return std::string(info.param.name);
                         });

// "Log in" on the account screen leaves the waiting login for a fresh one
// started from the top level.
TEST(Login, LogInFromTheAccountScreenUnwindsToTheTopLevel) {
  login_env env;
  answer_login(env.server, {"wrongpass"});
  scripted_player p(env.speech, [&](scripted_player& me) {
    if (me.hear("The password provided for this account is not correct")) me.press(SDLK_RETURN);
    if (me.hear("Account settings")) {
      me.press(SDLK_END);
      if (me.hear_entry("Back")) me.press(SDLK_UP);
      if (me.hear_entry("Log in")) me.press(SDLK_RETURN);
    }
  });
  EXPECT_THROW(net::login(), unwind_to_login);
  EXPECT_TRUE(p.ok());
}

// The server address comes from a file on the web: only a host name or an
// address is taken from it, never text that could be read as anything else.
TEST(ModuleLoad, TakesOnlyAHostNameOrAnAddress) {
  struct row {
    const char* text;
    bool taken;
  };
  const row rows[] = {
      {"127.0.0.1", true},
      {"::1", true},
      {"game.example.org", true},
      {"localhost", true},
      {"", false},
      {"1.2.3.999", false},
      {"game example.org", false},
      {"-game.example.org", false},
      {"game_server.org", false},
      {"https://game.example.org", false},
      {"game.example.org:55918", false},
      {"game..example.org", false},
  };
  for (const row& r : rows) EXPECT_EQ(net::is_host_or_address(r.text), r.taken) << '"' << r.text << '"';
}

// No usable address fails the load; surrounding white space is no fault.
// A missing or malformed handshake token is a start-up failure, not an
// empty first packet at every login.
TEST(ModuleLoad, FailsWithoutAWholeHandshakeToken) {
  login_env env;
  for (const char* bad : {"", "has a blank 1234", "tab\there-123456", "line\nend-1234567"}) {
    net::unload();
    setenv("KALVORA_HANDSHAKE_TOKEN", bad, 1);
    EXPECT_THROW(net::load(), std::runtime_error) << '"' << bad << '"';
  }
  net::unload();
  setenv("KALVORA_HANDSHAKE_TOKEN", token, 1);
  EXPECT_NO_THROW(net::load());
}

TEST(ModuleLoad, FailsWithoutAUsableAddressFile) {
  reset_globals();
  build_globals();
  net::unload();
  setenv("KALVORA_HANDSHAKE_TOKEN", logintest::token, 1);
  testsupport::http_server web;
  setenv("KALVORA_WEB", web.base_url().c_str(), 1);
  EXPECT_THROW(net::load(), std::runtime_error);  // no file at all
  web.serve("/kalvora/ip.txt", "<html>maintenance</html>");
  EXPECT_THROW(net::load(), std::runtime_error);
  web.serve("/kalvora/ip.txt", " \t10.0.0.7\r\n");
  net::load();
  EXPECT_EQ(net::netaddress, "10.0.0.7");
}

namespace {

// The account screen's three fields, each reached from the first entry.
struct account_field {
  const char* entry;
  int downs;  // from the first entry
  const char* prompt;
  const char* refusal;
  std::string globals_t::*field;
  bool secret;  // its prompt starts empty
};
const account_field account_fields[] = {
    {"User name", 0, "Enter your user name.", "Username cannot contain spaces.", &globals_t::name, false},
    {"Password", 1, "Enter your password.", "Password cannot contain spaces.", &globals_t::password, true},
    {"E-mail", 2, "Enter your e-mail address.", "Email cannot contain spaces.", &globals_t::savemail, false},
};

// On the account screen, opens the field's prompt, types `typed` after
// what it holds and presses Enter; the refusal, when one is expected, is
// answered; then the screen is left.
void answer_account_field(scripted_player& me, const account_field& r, const std::string& typed, bool refused) {
  if (!me.hear("Account settings")) return;
  // One move per frame: each waits for the entry it reaches to be said.
  for (int i = 0; i < r.downs; ++i) {
    me.press(SDLK_DOWN);
    if (i + 1 < r.downs && !me.hear_if([](const std::string&) { return true; })) return;
  }
  if (!me.hear_entry(r.entry)) return;
  me.press(SDLK_RETURN);
  if (!me.hear(r.prompt)) return;
  me.press(SDLK_END);
  me.type(typed);
  me.press(SDLK_RETURN);
  if (refused && me.hear(r.refusal)) me.press(SDLK_RETURN);
  if (me.hear("Account settings")) me.press(SDLK_ESCAPE);
}

void give_the_account() {
  g.name = "ann";
  g.password = "pw";
  g.savemail = "ann@example.org";
}

}  // namespace

// The account screen refuses a name, password or e-mail with a blank, as
// account creation does: a blank would split the login request.
TEST(AccountScreen, AnswersWithBlanksAreRefusedAndTheOldValueKept) {
  for (const account_field& r : account_fields) {
    SCOPED_TRACE(r.entry);
    login_env env;
    give_the_account();
    const std::string before = g.*r.field;
    scripted_player p(env.speech, [&](scripted_player& me) { answer_account_field(me, r, " x", true); });
    login_settings();
    EXPECT_TRUE(p.ok());
    EXPECT_EQ(g.*r.field, before);
    EXPECT_EQ(env.writes, 0);
  }
}

// A value the screen takes is saved there and then, holding the new value:
// the next start logs in with it.
TEST(AccountScreen, ATakenAnswerIsSavedAtOnce) {
  for (const account_field& r : account_fields) {
    SCOPED_TRACE(r.entry);
    login_env env;
    give_the_account();
    const std::string expected = r.secret ? "x" : g.*r.field + "x";
    std::vector<std::string> saved;  // the field as each save found it
    g.writeprefs = [&saved, &r] { saved.push_back(g.*r.field); };
    scripted_player p(env.speech, [&](scripted_player& me) { answer_account_field(me, r, "x", false); });
    login_settings();
    EXPECT_TRUE(p.ok());
    EXPECT_EQ(g.*r.field, expected);
    EXPECT_EQ(saved, std::vector<std::string>{expected});
    g.writeprefs = nullptr;  // it holds `saved`, gone with this pass
  }
}

// The main menu's "Settings" opens the player's settings menu (the one the
// server opens during a match) and comes back to the main menu after it.
TEST(MainMenu, SettingsOpensThePlayersSettingsMenu) {
  login_env env;
  int opened = 0;
  frontend::option_menu() = [&opened] { ++opened; };
  std::string focused_after;  // the entry said after the main menu came back
  scripted_player p(env.speech, [&focused_after](scripted_player& me) {
    if (!choose_settings_in_the_main_menu(me)) return;
    if (!me.hear("Main menu")) return;
    me.hear_if([&focused_after](const std::string& line) {
      focused_after = line;
      return true;
    });
    me.press(SDLK_ESCAPE);
  });
  EXPECT_NO_THROW(mainmenu());
  frontend::option_menu() = nullptr;
  EXPECT_TRUE(p.ok());
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(focused_after.starts_with("Settings")) << "back from Settings, the focus is on: " << focused_after;
  EXPECT_EQ(env.games, 0);
}

// "Create an account" starts the account's questions; answered with
// nothing, the creation ends at the account screen and Escape comes back
// to the main menu, with no connection made.
TEST(MainMenu, CreateAnAccountAsksForTheNewAccount) {
  login_env env;
  scripted_player p(env.speech, [](scripted_player& me) {
    if (!me.hear("Main menu")) return;
    me.press(SDLK_DOWN);
    if (!me.hear_entry("Create an account")) return;
    me.press(SDLK_RETURN);
    for (const char* prompt : {"Enter the username you would like. No spaces.",
                               "Please enter a valid email address. If you enter an incorrect e-mail address, you "
                               "will have no chance of recovering your account. No spaces.",
                               "Retype the mail. If you enter an incorrect e-mail address, you will have no chance of "
                               "recovering your account. No spaces.",
                               "Enter the password you would like. No spaces.", "Retype the password. No spaces.",
                               "Choose a gender for your character."}) {
      if (!me.hear(prompt)) return;
      me.press(SDLK_ESCAPE);
    }
    if (!me.hear("Username cannot be empty.")) return;
    me.press(SDLK_RETURN);
    if (!me.hear("Account settings")) return;
    me.press(SDLK_ESCAPE);
    if (me.hear("Main menu")) me.press(SDLK_ESCAPE);
  });
  EXPECT_NO_THROW(mainmenu());
  EXPECT_TRUE(p.ok());
  EXPECT_EQ(env.server.connections(), 0);
  EXPECT_EQ(env.games, 0);
}
