// The action menu of a received message in the real program, against the
// practice match: a quote opens the chat prompt on the message and sends
// the reply as a chat line, and a report gets the match's answer.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/client_session.h"

namespace {

using e2e::client_session;
using e2e::match_limit;

TEST_F(client_session, a_message_is_quoted_in_the_chat_and_reported) {
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());
  limit = match_limit;
  testsupport::scripted_server& game = server.game();

  // A map message, in a buffer of its own: the bot's chat never lands there.
  game.send(0, "mapmessage anna: meet me at the door");
  ASSERT_TRUE(spoken("anna: meet me at the door"));
  for (const char* name : {"General_Chats", "match messages"}) {
    ASSERT_TRUE(press("bracketright"));
    ASSERT_TRUE(spoken_starting(std::string(name) + ": "));
  }
  ASSERT_TRUE(press("bracketright"));
  ASSERT_TRUE(spoken("map messages: anna: meet me at the door"));

  // Delete, Enter on "quote": the chat prompt holds the message; the reply
  // is typed after it.
  ASSERT_TRUE(press("Delete"));
  ASSERT_TRUE(spoken("Select an action"));
  ASSERT_TRUE(press("Return"));
  ASSERT_TRUE(spoken("Type your message here."));
  ASSERT_TRUE(e2e::type_text(display.name(), "on my way"));
  ASSERT_TRUE(press("Return"));
  EXPECT_TRUE(request("\"anna: meet me at the door\" on my way", 1));

  // Escape closes the prompt with nothing sent (counted at the end).
  const std::size_t before_escape = said_so_far();
  ASSERT_TRUE(press("Delete"));
  ASSERT_TRUE(spoken("Select an action", before_escape));
  ASSERT_TRUE(press("Return"));
  ASSERT_TRUE(spoken("Type your message here.", before_escape));
  ASSERT_TRUE(press("Escape"));

  // Delete, Down, Enter on "report", a reason: the practice match says it
  // has no part for it.
  const std::size_t before_report = said_so_far();
  ASSERT_TRUE(press("Delete"));
  ASSERT_TRUE(spoken("Select an action", before_report));
  ASSERT_TRUE(press("Down"));
  ASSERT_TRUE(spoken("report", before_report));
  ASSERT_TRUE(press("Return"));
  ASSERT_TRUE(answer("Type the reason you want to report this message", "spam"));
  EXPECT_TRUE(request("messagereport{}[]anna: meet me at the door, {}[]spam"));
  EXPECT_TRUE(spoken("Reporting a message is not part of the practice match.", before_report));

  // Nothing else went out on the chat channel.
  int chat_lines = 0;
  for (const auto& p : game.packets())
    if (p.channel == 1) ++chat_lines;
  EXPECT_EQ(chat_lines, 1);
}

}  // namespace
