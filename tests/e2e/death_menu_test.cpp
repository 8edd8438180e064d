// The death menu in the real program: the Enter that chooses there acts
// nowhere else (the frame's own Enter, the leave question around it), and
// menus the server sends with nothing in them leave it open as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/client_session.h"

namespace {

using e2e::client_session;

const std::string leave_question =
    "Are you sure to leave the game, press escape or the left D-pad button of the joystick to "
    "cancel, press enter or the right D-pad button of the joystick to disconnect.";

class death_menu : public client_session {
 protected:
  // Logged in, on a map of the match (not the lobby, where the Enter key
  // uses no item).
  void into_the_arena() {
    ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());
    limit = e2e::match_limit;
    server.game().send(0, "mapname arena");
    server.game().send(0, "mapdata platform:0:30:0:30:0:0:grass");
    ASSERT_TRUE(settled("Scripted: the arena is ready."));
  }

  // A text no keyword claims, sent and heard: everything the server sent
  // before it has been handled, and the frames in between have run.
  testing::AssertionResult settled(const std::string& marker) {
    server.game().send(0, marker);
    return spoken(marker);
  }

  bool said(const std::string& line) {
    const std::vector<std::string> lines = speech.lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  bool received(const std::string& text) {
    for (const auto& p : server.game().packets())
      if (p.channel == 0 && p.data == text) return true;
    return false;
  }

  bool received_starting(const std::string& prefix) {
    for (const auto& p : server.game().packets())
      if (p.channel == 0 && p.data.starts_with(prefix)) return true;
    return false;
  }

  // The server reports the death; the menu asks once the wait is over.
  testing::AssertionResult die() {
    server.game().send(0, "die");
    if (auto dead = spoken("You are dead."); !dead) return dead;
    return spoken("Watch the match");
  }
};

// Menus with nothing to show arrive while the death menu asks: it stays
// open where it stood, takes the player's Down and Enter, and that Enter
// does not also use the item the player had selected, in the frame the
// menu returns to.
TEST_F(death_menu, empty_menus_leave_it_open_and_its_enter_stays_its_own) {
  ASSERT_NO_FATAL_FAILURE(into_the_arena());
  server.game().send(0, "invcat weapons Medkit");
  server.game().send(19, R"({"Medkit": 1})");
  ASSERT_TRUE(settled("Scripted: the medkit is yours."));
  ASSERT_TRUE(press("Tab"));
  ASSERT_TRUE(spoken("Medkit: 1"));
  ASSERT_TRUE(die());
  const std::vector<std::string> empty_menus = {
      "launchmenu Nothing nothing ",  // no items text at all
      "launchmenu Tabs tabs \t\t\t",  // items text of separators only
      "menueditline owner:tester",    // every line an owner line
  };
  for (std::size_t i = 0; i < empty_menus.size(); ++i) {
    SCOPED_TRACE(empty_menus[i]);
    server.game().send(0, empty_menus[i]);
    ASSERT_TRUE(settled("Scripted: empty menu " + std::to_string(i) + " handled."));
    EXPECT_FALSE(said("Respawning"));
    EXPECT_FALSE(said("Watching the match"));
    EXPECT_FALSE(received("regenerate2"));
    EXPECT_FALSE(received("regenerate"));
  }
  // Menus that showed nothing tell the server of no choice.
  EXPECT_FALSE(received_starting("tabs"));
  EXPECT_FALSE(received_starting("editlinemenu"));

  const std::size_t mark = said_so_far();
  ASSERT_TRUE(press("Down"));
  ASSERT_TRUE(spoken("Go back to lobby", mark));
  ASSERT_TRUE(press("Return"));
  ASSERT_TRUE(spoken("Respawning", mark));
  EXPECT_TRUE(request("regenerate2"));
  EXPECT_TRUE(request("aim 0"));
  ASSERT_TRUE(settled("Scripted: back in the match."));
  EXPECT_FALSE(said("No item selected."));
  EXPECT_FALSE(received_starting("useitem"));
  EXPECT_FALSE(said("Watching the match"));
}

// The player asked to leave, and died before answering: the Enter that
// chooses in the death menu does not also confirm the leave. The question
// is still open, and Escape cancels it.
TEST_F(death_menu, its_enter_does_not_answer_the_leave_question) {
  ASSERT_NO_FATAL_FAILURE(into_the_arena());
  ASSERT_TRUE(press("Escape"));
  ASSERT_TRUE(spoken(leave_question));
  ASSERT_TRUE(die());
  ASSERT_TRUE(press("Return"));
  ASSERT_TRUE(spoken("Watching the match"));
  EXPECT_TRUE(request("regenerate"));
  EXPECT_TRUE(request("aim 0"));
  ASSERT_TRUE(settled("Scripted: still in the match."));
  EXPECT_FALSE(said("exiting..."));
  EXPECT_FALSE(received("close"));
  EXPECT_FALSE(said("Account settings"));

  const std::size_t mark = said_so_far();
  ASSERT_TRUE(press("Escape"));
  ASSERT_TRUE(spoken("canceled", mark));
  ASSERT_TRUE(settled("Scripted: the question is answered."));
  EXPECT_FALSE(received("close"));
  EXPECT_TRUE(client->running()) << client->how_it_ended();
}

}  // namespace
