// Account creation: the checks of the answers, and the exchange with a
// scripted server.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "globals/globals.h"
#include "globals/unwind.h"
#include "net/account_checks.h"
#include "net/login.h"
#include "tests/login/login_fixture.h"
#include "tests/support/sound_log.h"

using namespace logintest;
using namespace std::chrono_literals;
using net::account_answers;
using testsupport::received_packet;
using testsupport::scripted_server;

namespace {

// In place before any sound of the program plays (see sound_log).
testsupport::sound_log sounds;

account_answers valid() { return {"Bob", "b@c", "b@c", "pw1", "pw1", "Male"}; }

}  // namespace

// Only the first failing check is reported, in the fixed order.
TEST(AccountChecks, FirstFailingCheckGivesItsDialog) {
  struct row {
    void (*change)(account_answers&);
    const char* dialog;
  };
  const row rows[] = {
      {[](account_answers& a) { a.name = ""; a.password = ""; }, "Username cannot be empty."},
      {[](account_answers& a) { a.name = "Bo b"; }, "Username cannot contain spaces."},
      {[](account_answers& a) { a.email = ""; }, "Email cannot be empty."},
      {[](account_answers& a) { a.email = a.email_confirmation = "b @c"; }, "Email cannot contain spaces."},
      {[](account_answers& a) { a.email = a.email_confirmation = "bc"; }, "Email must contain '@' symbol."},
      {[](account_answers& a) { a.email_confirmation = ""; }, "Please confirm your email."},
      {[](account_answers& a) { a.email_confirmation = "B@c"; }, "Email confirmation does not match."},
      {[](account_answers& a) { a.password = ""; }, "Password cannot be empty."},
      {[](account_answers& a) { a.password = a.password_confirmation = "p w"; }, "Password cannot contain spaces."},
      {[](account_answers& a) { a.password_confirmation = ""; }, "Please confirm your password."},
      {[](account_answers& a) { a.password_confirmation = "p 1"; },
       "Password confirmation cannot contain spaces."},
      {[](account_answers& a) { a.password_confirmation = "PW1"; }, "Password confirmation does not match."},
      {[](account_answers& a) { a.gender = ""; }, "Please select your gender."},
  };
  for (const row& r : rows) {
    account_answers a = valid();
    r.change(a);
    const char* got = net::first_failed_check(a);
    ASSERT_NE(got, nullptr) << r.dialog;
    EXPECT_STREQ(got, r.dialog);
  }
  // An "@" and one letter is a valid address; letter case of a name is kept.
  account_answers a = valid();
  a.email = a.email_confirmation = "@x";
  EXPECT_EQ(net::first_failed_check(a), nullptr);
}

namespace {

// The player answers the five prompts and picks the first gender (or
// leaves the gender menu with Escape).
void answer_prompts(scripted_player& me, bool pick_gender) {
  const std::pair<const char*, const char*> prompts[] = {
      {"Enter the username you would like. No spaces.", "Bob"},
      {"Please enter a valid email address. If you enter an incorrect e-mail address, you will have "
       "no chance of recovering your account. No spaces.",
       "bob@example.org"},
      {"Retype the mail. If you enter an incorrect e-mail address, you will have no chance of "
       "recovering your account. No spaces.",
       "bob@example.org"},
      {"Enter the password you would like. No spaces.", "hunter2"},
      {"Retype the password. No spaces.", "hunter2"},
  };
  for (const auto& [prompt, text] : prompts) {
    if (!me.hear(prompt)) return;
    me.type(text);
    me.press(SDLK_RETURN);
  }
  if (me.hear("Choose a gender for your character.")) me.press(pick_gender ? SDLK_RETURN : SDLK_ESCAPE);
}

}  // namespace

// The account made, its cue sounds once and ends; the account is stored,
// the settings saved and a new login starts from the top.
TEST(Create, CreatedStoresTheAccountSavesAndLogsInAnew) {
  login_env env;
  ASSERT_TRUE(open_login_sounds());
  sounds.clear();
  env.server.on_receive([](scripted_server& s, const received_packet& p) {
    if (p.channel == 0 && p.data.rfind("create ", 0) == 0) s.send(0, "created");
  });
  scripted_player p(env.speech, [&](scripted_player& me) {
    answer_prompts(me, true);
    if (me.hear("done! Account created successfully. Please press enter to log in")) me.press(SDLK_RETURN);
  });
  EXPECT_THROW(net::create(), unwind_to_login);

  EXPECT_TRUE(p.ok());
  std::vector<std::string> expected = {token, "create Bob hunter2 bob@example.org Male " + g.compid};
  EXPECT_EQ(env.sent(), expected);
  EXPECT_TRUE(env.speech.wait_for("Creating account", 0ms));
  EXPECT_EQ(g.name, "Bob");
  EXPECT_EQ(g.password, "hunter2");
  EXPECT_EQ(g.savemail, "bob@example.org");
  EXPECT_EQ(env.writes, 1);
  EXPECT_FALSE(g.creating);
  EXPECT_EQ(env.delays, std::vector<int>{1000});
  // The passwords were typed blind.
  for (const auto& line : env.speech.lines()) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;

  EXPECT_EQ(sounds.played(), std::vector<std::string>{"success.ogg"});
  // A cue that looped would sound on through the login and the match.
  const auto still_sounding = [] {
    return std::any_of(g.p.items.begin(), g.p.items.end(),
                       [](const pool_item& item) { return item->filename == "success.ogg" && g.p.sound_is_playing(item); });
  };
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  while (still_sounding() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(still_sounding()) << "the success cue sounds on";
}

TEST(Create, EscapeInTheGenderMenuIsNoGender) {
  login_env env;
  scripted_player p(env.speech, [&](scripted_player& me) {
    answer_prompts(me, false);
    if (me.hear("Please select your gender.")) me.press(SDLK_RETURN);
    if (me.hear("Account settings")) me.press(SDLK_ESCAPE);
  });
  const int last_attempt = g.n.peer;
  net::create();

  EXPECT_TRUE(p.ok());
  // Each attempt to connect gets an id of its own: with none started,
  // nothing can reach the server later either.
  EXPECT_EQ(g.n.peer, last_attempt);
  EXPECT_EQ(env.server.connections(), 0);
}

// Each refusal of the server shows its dialog (for "banned" and "message",
// the server's own words) and ends the creation with nothing stored.
TEST(Create, RefusalShowsItsDialogAndEndsTheCreation) {
  struct row {
    const char* answer;
    const char* shown;
  };
  const row rows[] = {
      {"alreadyexists", "This account is exist"},
      {"message Accounts cannot be created today", "Accounts cannot be created today"},
      {"banned for cheating", "for cheating"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.answer);
    login_env env;
    env.server.on_receive([&r](scripted_server& s, const received_packet& p) {
      if (p.channel == 0 && p.data.rfind("create ", 0) == 0) s.send(0, r.answer);
    });
    scripted_player p(env.speech, [&](scripted_player& me) {
      answer_prompts(me, true);
      if (!me.hear(r.shown)) {
        // A client that passed over the answer waits on: losing the
        // server ends its wait, and the test fails by the missing line.
        env.server.disconnect();
        return;
      }
      me.press(SDLK_RETURN);
      if (me.hear("Account settings")) me.press(SDLK_ESCAPE);
    });
    net::create();

    EXPECT_TRUE(env.speech.wait_for(r.shown, 0ms));
    EXPECT_TRUE(p.ok());
    EXPECT_EQ(g.name, "anna");
    EXPECT_EQ(env.writes, 0);
  }
}

// Escape while the server has not yet answered opens the account screen;
// back from it, the wait goes on and the server's answer is still taken.
TEST(Create, EscapeWhileWaitingOpensTheAccountScreenAndTheWaitGoesOn) {
  login_env env;
  scripted_player p(env.speech, [&](scripted_player& me) {
    answer_prompts(me, true);
    if (!me.hear("Creating account")) return;
    me.press(SDLK_ESCAPE);
    if (!me.hear("Account settings")) {
      // A client that let the Escape pass waits on: losing the server ends
      // its wait, and the test fails by the missing line.
      env.server.disconnect();
      return;
    }
    me.press(SDLK_ESCAPE);
    if (!env.server.wait_packet([](const received_packet& r) { return r.data.rfind("create ", 0) == 0; }))
      return;
    env.server.send(0, "alreadyexists");
    if (me.hear("This account is exist")) me.press(SDLK_RETURN);
    if (me.hear("Account settings")) me.press(SDLK_ESCAPE);
  });
  net::create();

  EXPECT_TRUE(p.ok());
  const auto said = env.speech.lines();
  EXPECT_EQ(std::count(said.begin(), said.end(), "Account settings"), 2);
  EXPECT_EQ(env.writes, 0);
}
