// Questions the server asks while the player types a chat message, in the
// real program: they wait until the chat prompt has closed, then every one
// of them is asked, none taken for another, one at a time in the order
// they came; a death among many questions is never pushed out, and a flood
// of deaths is one death menu, not a heap of them.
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

// Whether this build, and so the program it tests, runs under a sanitizer.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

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

  // The answers the server heard that start with `start`, in order.
  std::vector<std::string> answers_starting(const std::string& start) {
    std::vector<std::string> got;
    for (const auto& p : server.game().packets())
      if (p.channel == 0 && p.data.starts_with(start)) got.push_back(p.data);
    return got;
  }

  // Waits until the server has heard `count` answers that start with `start`.
  std::vector<std::string> wait_for_answers(const std::string& start, std::size_t count) {
    for (const auto end = std::chrono::steady_clock::now() + limit;
         answers_starting(start).size() < count && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(milliseconds(20));
    return answers_starting(start);
  }

  // How often `line` was said as the `mark`th line or later.
  std::size_t times_said(const std::string& line, std::size_t mark) const {
    const std::vector<std::string> said = speech.lines();
    return static_cast<std::size_t>(
        std::count(said.begin() + static_cast<std::ptrdiff_t>(std::min(mark, said.size())), said.end(), line));
  }
};

// Two yes/no questions, sharing their first word, wait behind the chat:
// once it closes the first is asked, and the second only once the player
// has answered the first, so each answer reaches the server as the answer
// to the question it was given to.
TEST_F(questions_behind_chat, questions_that_waited_are_asked_one_after_another) {
  ASSERT_NO_FATAL_FAILURE(typing_in_chat());
  server.game().send(0, "yesno Do you want to buy the rope?");
  server.game().send(0, "yesno Do you want to leave the team?");
  ASSERT_TRUE(settled("Scripted: both questions are sent."));
  const std::size_t mark = said_so_far();
  ASSERT_TRUE(press("Escape"));
  ASSERT_TRUE(spoken("Do you want to buy the rope?", mark));
  // A message sent now is taken after everything the client could still
  // take without an answer: the team question too, had it been opened on
  // top of the rope.
  ASSERT_TRUE(settled("Scripted: the rope is asked."));
  EXPECT_EQ(times_said("Do you want to leave the team?", mark), 0u) << "the second question came before the first was answered";
  // Yes to the rope, no to the team.
  ASSERT_TRUE(press("Return"));
  ASSERT_EQ(wait_for_answers("yesno ", 1), std::vector<std::string>{"yesno yes"});
  const std::size_t answered = said_so_far();
  ASSERT_TRUE(spoken("Do you want to leave the team?", mark));
  ASSERT_TRUE(press("Down"));
  ASSERT_TRUE(spoken("no", answered));
  ASSERT_TRUE(press("Return"));
  EXPECT_EQ(wait_for_answers("yesno ", 2), (std::vector<std::string>{"yesno yes", "yesno no"}));
  ASSERT_TRUE(settled("Scripted: both are answered."));
  EXPECT_EQ(times_said("Do you want to buy the rope?", mark), 1u) << "the rope was asked again";
  EXPECT_EQ(times_said("Do you want to leave the team?", mark), 1u);
}

// The server sends a flood of deaths, each with a long text, while the
// player types: the client keeps one, not the whole flood, and once the
// chat closes the player hears one death and answers one death menu.
TEST_F(questions_behind_chat, a_flood_of_deaths_is_one_death_menu) {
  ASSERT_NO_FATAL_FAILURE(typing_in_chat());
  ASSERT_TRUE(settled("Scripted: the flood comes."));
  const long before = e2e::process_memory_kb(client->pid(), "VmRSS");
  constexpr int deaths = 300;
  const std::string long_text(256 * 1024, 'x');
  // In rounds, each heard before the next is sent: the network's own
  // backlog stays small, so what the client keeps is what grows.
  for (int round = 0; round < deaths / 20; ++round) {
    for (int i = 0; i < 20; ++i) server.game().send(0, "die " + long_text);
    ASSERT_TRUE(settled("Scripted: round " + std::to_string(round) + " of the flood."));
  }
  const long after = e2e::process_memory_kb(client->pid(), "VmRSS");
  // Kept whole, the flood would hold some 75 MB; the sanitizers keep what
  // is freed for a while, so only the plain build can tell.
  if (!sanitized) {
    EXPECT_LT(after, before + 32 * 1024) << "the waiting deaths grew the program from " << before << " to " << after
                                         << " kB";
  }
  const std::size_t mark = said_so_far();
  ASSERT_TRUE(press("Escape"));
  ASSERT_TRUE(spoken("You are dead.", mark));
  ASSERT_TRUE(spoken("Watch the match", mark));
  ASSERT_TRUE(press("Return"));
  ASSERT_TRUE(spoken("Watching the match", mark));
  EXPECT_TRUE(request("regenerate"));
  // Anything still waiting would be taken before this.
  ASSERT_TRUE(settled("Scripted: the death is answered."));
  EXPECT_EQ(times_said("You are dead.", mark), 1u) << "one death menu for each death of the flood";
  EXPECT_TRUE(client->running()) << client->how_it_ended();
}

// The player dies while typing, and the server asks five more questions:
// the death is not pushed out by them. Once the chat closes the player
// hears the death and its menu, then the questions in the order they came.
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
