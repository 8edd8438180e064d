// Questions the server asks while the player types a chat message, in the
// real program: they wait until the chat prompt has closed, then every one
// of them is asked, none taken for another, and a death among many
// questions is never pushed out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/client_session.h"

namespace {

using e2e::client_session;
using std::chrono::milliseconds;

class questions_behind_chat : public client_session {
 protected:
  // In the match, with the chat prompt open.
  void typing_in_chat() {
    ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());
    limit = e2e::match_limit;
    ASSERT_TRUE(press_until_answered("slash", "Type your message here."));
  }

  // A text no keyword claims, sent and heard: everything the server sent
  // before it has been taken in. Such a text is spoken at once, prompt or
  // not.
  testing::AssertionResult settled(const std::string& marker) {
    server.game().send(0, marker);
    return spoken(marker);
  }

  // Presses `key` for each line spoken until `line` is said: the player
  // answers whatever is asked on the way.
  testing::AssertionResult answer_until(const std::string& key, const std::string& line, std::size_t mark) {
    for (int i = 0; i < 20; ++i) {
      if (said_since(line, mark, testsupport::scaled(milliseconds(3000)))) return testing::AssertionSuccess();
      if (auto pressed = press(key); !pressed) return pressed;
    }
    return spoken(line, mark);
  }

  // Whether `line` is said as the `mark`th line or later within `wait`.
  bool said_since(const std::string& line, std::size_t mark, milliseconds wait) const {
    for (const auto end = std::chrono::steady_clock::now() + wait; std::chrono::steady_clock::now() < end;) {
      const std::vector<std::string> said = speech.lines();
      if (said.size() > mark && std::find(said.begin() + static_cast<std::ptrdiff_t>(mark), said.end(), line) != said.end())
        return true;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
  }

  std::size_t answers(const std::string& text) {
    std::size_t n = 0;
    for (const auto& p : server.game().packets()) n += p.channel == 0 && p.data == text;
    return n;
  }
};

// Two yes/no questions share their first word; both are asked once the
// player closes the chat, and the server hears an answer to each.
TEST_F(questions_behind_chat, two_questions_with_one_first_word_are_both_asked) {
  ASSERT_NO_FATAL_FAILURE(typing_in_chat());
  server.game().send(0, "yesno Do you want to buy the rope?");
  server.game().send(0, "yesno Do you want to leave the team?");
  ASSERT_TRUE(settled("Scripted: both questions are sent."));
  const std::size_t mark = said_so_far();
  ASSERT_TRUE(press("Escape"));  // the chat closes, nothing sent
  ASSERT_TRUE(spoken("Do you want to buy the rope?", mark));
  ASSERT_TRUE(spoken("Do you want to leave the team?", mark));
  ASSERT_TRUE(press("Return"));
  for (const auto end = std::chrono::steady_clock::now() + limit;
       answers("yesno yes") < 1 && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(milliseconds(20));
  ASSERT_TRUE(press("Return"));
  for (const auto end = std::chrono::steady_clock::now() + limit;
       answers("yesno yes") < 2 && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(answers("yesno yes"), 2u) << "one of the two questions was never asked";
}

// The player dies while typing, and the server asks five more questions:
// the death is not pushed out by them. Once the chat closes the player
// hears the death, and the death menu comes after the questions.
TEST_F(questions_behind_chat, a_death_is_never_pushed_out_by_questions) {
  ASSERT_NO_FATAL_FAILURE(typing_in_chat());
  server.game().send(0, "die");
  for (const char* question : {"Buy the rope?", "Sell the rope?", "Leave the team?", "Join the red team?", "Trade with Rook?"})
    server.game().send(0, std::string("yesno ") + question);
  ASSERT_TRUE(settled("Scripted: the death and the questions are sent."));
  const std::size_t mark = said_so_far();
  ASSERT_TRUE(press("Escape"));
  ASSERT_TRUE(spoken("You are dead.", mark));
  // The questions still waiting are asked during the death's wait; the
  // player declines each, then the death menu opens.
  ASSERT_TRUE(answer_until("Escape", "Watch the match", mark));
  ASSERT_TRUE(press("Return"));
  ASSERT_TRUE(spoken("Watching the match", mark));
  EXPECT_TRUE(request("regenerate"));
  EXPECT_TRUE(client->running()) << client->how_it_ended();
}

}  // namespace
