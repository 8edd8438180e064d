// The match goes on around a player who types, and a server that is gone
// is told soon, through the real program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/network/network.h"
#include "tests/e2e/client_session.h"
#include "tests/support/slow_link.h"
#include "tests/support/wait_limit.h"

namespace {

using e2e::client_session;
using e2e::match_limit;
using std::chrono::milliseconds;

// The client's backlog of received events stops growing, past its bound
// of 64 MB, only by being read: the chat below is more than that, so a
// client that left the network alone while a prompt was open would stop
// acknowledging before the chat was through, and the server would drop it.
constexpr int flood_lines = 80;
constexpr std::size_t flood_line_bytes = std::size_t{1} << 20;

std::string flood_line(int i) { return "flood line " + std::to_string(i) + " " + std::string(flood_line_bytes, 'x'); }

// The flood lines spoken, by number, in the order they were spoken.
std::vector<int> flood_lines_spoken(const std::vector<std::string>& said) {
  std::vector<int> numbers;
  const std::string lead = "flood line ";
  for (const std::string& line : said)
    if (line.starts_with(lead)) numbers.push_back(std::stoi(line.substr(lead.size())));
  return numbers;
}

TEST_F(client_session, chat_prompt_keeps_the_match_going_and_a_menu_waits_for_it) {
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());
  limit = match_limit;
  testsupport::scripted_server& game = server.game();

  ASSERT_TRUE(press("slash"));
  ASSERT_TRUE(spoken("Type your message here."));
  for (int i = 0; i < flood_lines; ++i) game.send(1, "chat " + flood_line(i));
  game.send(0, "launchmenu Arena[SPCE]shop shop Sword<sword<true\tShield<shield<true");
  // A line after the menu: once it is spoken, the menu's message has been
  // taken too.
  game.send(1, "chat anna: after the menu");
  // Everything reached the client and was acknowledged, with the prompt
  // still open, and the connection stands.
  ASSERT_TRUE(game.wait_delivered(testsupport::scaled(milliseconds(120000))));
  EXPECT_EQ(game.disconnections(), 0);
  ASSERT_TRUE(spoken("anna: after the menu"));
  {
    const std::vector<std::string> so_far = speech.lines();
    EXPECT_EQ(std::find(so_far.begin(), so_far.end(), "Sword"), so_far.end()) << "the menu opened over the prompt";
  }

  // The prompt still has the keys: the line typed goes out.
  ASSERT_TRUE(e2e::type_text(display.name(), "on my way"));
  ASSERT_TRUE(press("Return"));
  EXPECT_TRUE(request("on my way", 1));
  // The menu opens once the prompt has closed.
  ASSERT_TRUE(spoken("Sword"));
  const std::vector<std::string> said = speech.lines();
  const auto menu_at = std::find(said.begin(), said.end(), "Sword");
  EXPECT_NE(menu_at, said.end());
  std::vector<int> expected(flood_lines);
  for (int i = 0; i < flood_lines; ++i) expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(flood_lines_spoken(std::vector<std::string>(said.begin(), menu_at)), expected);
  EXPECT_EQ(game.disconnections(), 0);
}

// A broken or hostile server sends every question it has, malformed, and
// each several times, while the player types: what waits for the prompt
// is a few questions, not the flood, and a few Escapes bring the player
// back to the match and its leave question.
TEST_F(client_session, a_flood_of_questions_behind_a_prompt_leaves_the_match_a_few_keys_away) {
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());
  limit = match_limit;
  testsupport::scripted_server& game = server.game();

  ASSERT_TRUE(press("slash"));
  ASSERT_TRUE(spoken("Type your message here."));
  // Every keyword that opens a prompt, a menu or a form and reads a field,
  // with a field that fits none of them ("exiting", "die" and
  // "opensettings" read none: they are no malformed question).
  const std::vector<std::pair<int, std::string>> questions = {
      {4, "viewticket"}, {4, "viewticket2"}, {0, "ticketcreate"}, {0, "buildzone"}, {0, "buildsign"},
      {0, "buildchest"}, {0, "buildecho"}, {0, "addline"}, {0, "editmap"}, {0, "builddoor"},
      {0, "buildreverb"}, {0, "buildeaxreverb"}, {0, "buildtile"}, {0, "buildhidden_area"}, {0, "buildstairs"},
      {0, "buildwall"}, {0, "buildwall2"}, {0, "buildsrc"}, {0, "buildsrc2"}, {0, "buildelectric"},
      {0, "buildamb"}, {0, "menueditline"}, {0, "editline"}, {0, "menudeleteline"}, {0, "yesno"},
      {0, "input"}, {0, "matchteammenu"}, {0, "voicechatvolume"}, {0, "launchmenu"},
  };
  for (int round = 0; round < 3; ++round)
    for (const auto& [channel, keyword] : questions) game.send(channel, keyword + " %");
  game.send(0, "the flood is over");
  ASSERT_TRUE(game.wait_delivered(match_limit));
  ASSERT_TRUE(spoken("the flood is over"));

  // The player presses Escape, once whatever was said last has been said,
  // until the leave question comes.
  const std::size_t from = said_so_far();
  int escapes = 0;
  bool asked_to_leave = false;
  while (!asked_to_leave && escapes < 40) {
    const std::size_t before = said_so_far();
    ASSERT_TRUE(press("Escape"));
    ++escapes;
    const auto end = std::chrono::steady_clock::now() + testsupport::scaled(milliseconds(3000));
    while (said_so_far() == before && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(milliseconds(20));
    const std::vector<std::string> said = speech.lines();
    asked_to_leave = std::find(said.begin() + static_cast<std::ptrdiff_t>(std::min(from, said.size())), said.end(),
                               e2e::leave_question) != said.end();
  }
  EXPECT_TRUE(asked_to_leave);
  EXPECT_LE(escapes, 7) << "Escapes until the leave question";
  // The match goes on: the question is cancelled and the next line spoken.
  ASSERT_TRUE(press("Escape"));
  ASSERT_TRUE(spoken("canceled", from));
  game.send(1, "chat anna: still here");
  EXPECT_TRUE(spoken("anna: still here", from));
  EXPECT_EQ(game.disconnections(), 0);
}

TEST_F(client_session, silent_server_on_a_slow_link_is_told_within_ten_seconds) {
  // 100 ms each way: a round trip of 200 ms.
  testsupport::slow_link link(server.game().port(), milliseconds(100));
  game_port = link.port();
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());
  limit = match_limit;

  // A slow link that still answers is kept, however long nothing is said
  // on it: the wait runs past the client's limit of silence.
  const std::size_t before = said_so_far();
  EXPECT_FALSE(speech.wait_for("Connection lost from the server.", milliseconds(11000)));
  EXPECT_EQ(server.game().disconnections(), 0);

  link.cut();
  ASSERT_TRUE(spoken("Connection lost from the server.", before));
  const auto told = std::chrono::steady_clock::now();
  // Given up after the client's limit of silence by its own clock; told
  // within the rest of the ten seconds (as much more in a slower build).
  EXPECT_LE(told - link.last_to_client(),
            network::silent_limit + testsupport::scaled(network::lost_after - network::silent_limit))
      << std::chrono::duration_cast<milliseconds>(told - link.last_to_client()).count()
      << " ms after the last packet";
}

}  // namespace
