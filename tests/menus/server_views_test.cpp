// Views the server opens with a message, through the real dispatch: the
// ticket views, the team roster and the voice volume dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/netmsg/netloop.h"
#include "globals/globals.h"
#include "net/protocol.h"
#include "tests/menus/menus_fixture.h"
#include "tests/support/sdl_input.h"
#include "tests/support/speech_log.h"

using namespace menutest;
using namespace std::chrono_literals;

namespace {

void apply(int channel, const std::string& text) {
  g.e = network_event{event_receive, channel, 1, text};
  netloop(false, false);
}

// The player at the keyboard: once a line is heard, the keys for it.
struct answer {
  std::string heard;
  std::function<void()> keys;
};

// Applies a message while the player answers each line once it is heard;
// every one of them was heard.
void apply_answering(testsupport::speech_log& speech, const std::vector<answer>& answers, int channel,
                     const std::string& message) {
  speech.clear();
  std::thread player([&] {
    for (const answer& a : answers) {
      if (!speech.wait_for(a.heard)) return;
      a.keys();
    }
  });
  apply(channel, message);
  player.join();
  for (const answer& a : answers) EXPECT_TRUE(speech.wait_for(a.heard, 0s)) << message;
}

}  // namespace

TEST_F(menus_test, TicketViewsFromTheServer) {
  struct row {
    std::string message;
    std::vector<answer> answers;
    std::vector<std::string> sent;
  };
  const auto enter = [] { testsupport::push_key(SDLK_RETURN); };
  const auto reply = [] {
    testsupport::push_text("on it");
    testsupport::push_key(SDLK_RETURN);
  };
  const std::string prompt = "Type your reply, or press Escape to leave it";
  const std::string sep = FIELD_SEPARATOR;
  const std::vector<row> rows = {
      {"viewticket 12 stuck true false", {{"Ticket 12. stuck", enter}, {prompt, reply}},
       {"ticketreply 12" + sep + "on it"}},
      {"viewticket2 12 stuck TRUE no", {{"Ticket 12. stuck", enter}, {prompt, reply}},
       {"ticketreply2 12" + sep + "on it"}},
      // Closed, or no reply allowed: read out only.
      {"viewticket 7 done true true", {{"Ticket 7, closed. done", enter}}, {}},
      {"viewticket2 7 open false false", {{"Ticket 7. open", enter}}, {}},
  };
  for (const row& r : rows) {
    apply_answering(speech_, r.answers, 4, r.message);
    EXPECT_EQ(sent(), r.sent) << r.message;
  }
}

// The server asks for a new ticket: a subject, then a description, sent
// together; leaving either question sends nothing.
TEST_F(menus_test, TicketCreationAsksSubjectThenTextAndSendsBoth) {
  struct row {
    std::string what;
    std::vector<answer> answers;
    std::vector<std::string> sent;
    bool confirmed;
  };
  const auto type = [](const char* text) {
    return [text] {
      testsupport::push_text(text);
      testsupport::push_key(SDLK_RETURN);
    };
  };
  const auto escape = [] { testsupport::push_key(SDLK_ESCAPE); };
  const std::string subject = "Subject of your ticket", describe = "Describe your problem";
  const std::vector<row> rows = {
      {"both answered", {{subject, type("stuck")}, {describe, type("in a wall at 3 4")}},
       {"createticket stuck" + std::string(FIELD_SEPARATOR) + "in a wall at 3 4"}, true},
      {"no subject", {{subject, escape}}, {}, false},
      {"no description", {{subject, type("stuck")}, {describe, escape}}, {}, false},
  };
  for (const row& r : rows) {
    apply_answering(speech_, r.answers, 0, "ticketcreate");
    EXPECT_EQ(sent(), r.sent) << r.what;
    EXPECT_EQ(speech_.wait_for("Ticket sent.", 0s), r.confirmed) << r.what;
    if (r.answers.size() == 1) {
      EXPECT_FALSE(speech_.wait_for(describe, 0s)) << r.what;
    }
  }
}

TEST_F(menus_test, RosterAndVoiceVolumeFromTheServer) {
  g.lastteam = "";
  g.watching = "";
  g.matchteam = "red";
  script({keys({SDLK_ESCAPE})});
  apply(0, "matchteammenu red:anna\nblue:bob");
  EXPECT_TRUE(speech_.wait_for(
      "You are on the red team, Press left and right arrow keys to move between teams, up and down keys to see the "
      "players in the team you selected, enter key to copy a player's name to clipboard."));

  speech_.clear();
  g.playervolumes.write([](auto& v) { v["ann"] = 30; });
  script({keys({SDLK_ESCAPE})});
  apply(0, "voicechatvolume ann");
  EXPECT_TRUE(speech_.wait_for(
      "Current volume 30. Use the arrow keys to change the volume in 1% increments, page up and page down for 10% "
      "increments."));
  EXPECT_TRUE(sent().empty());
}
