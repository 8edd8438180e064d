// Message buffer keys: moving, muting, copying, and the action menu that
// quotes or reports the current message.
#include "game/controls/buffer_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/util/buffer.h"
#include "game/startup/startup_buffers.h"
#include "globals/globals.h"
#include "tests/game_keys/keys_fixture.h"

namespace {

using strings = std::vector<std::string>;

class buffer_keys : public keys_test {
 protected:
  buffer_keys() {
    buffer_attach(g.buffers, g.bufferpos);
    g.buffers.clear();
    for (const char* name : {"all", "General_Chats", "misc", "team messages", "admin messages"}) {
      g.buffers.push_back({name, false, {"one", "two", "three", "four", "five"}, 2});
    }
    g.bufferpos = 2;
    install_buffer_hooks();
  }
  ~buffer_keys() override { buffer_hooks() = {}; }

  // Delete, then the entry `downs` below the first of the action menu.
  void choose_action(int downs) {
    answer_when_spoken menu(speech_, "Select an action", [downs] {
      for (int i = 0; i < downs; ++i) testsupport::push_key(SDLK_DOWN);
      testsupport::push_key(SDLK_RETURN);
    });
    press(SDLK_DELETE);
  }
  // The chat lines the server received so far.
  std::vector<std::string> chat_lines() {
    std::vector<std::string> lines;
    for (const auto& p : packets_so_far())
      if (p.channel == 1) lines.push_back(p.data);
    return lines;
  }
};

}  // namespace

TEST_F(buffer_keys, MovingBetweenBuffersAndItems) {
  const struct {
    SDL_Keycode key;
    bool shift;
    int bufferpos, pos;
  } cases[] = {
      {SDLK_LEFTBRACKET, false, 1, 2}, {SDLK_LEFTBRACKET, true, 0, 2}, {SDLK_RIGHTBRACKET, false, 3, 2},
      {SDLK_RIGHTBRACKET, true, 4, 2}, {SDLK_COMMA, false, 2, 1},      {SDLK_COMMA, true, 2, 0},
      {SDLK_PERIOD, false, 2, 3},      {SDLK_PERIOD, true, 2, 4},
  };
  for (const auto& c : cases) {
    g.bufferpos = 2;
    g.buffers[2].pos = 2;
    if (c.shift) {
      press(c.key, {SDLK_RSHIFT});
    } else {
      press(c.key);
    }
    EXPECT_EQ(g.bufferpos, c.bufferpos) << SDL_GetKeyName(c.key) << (c.shift ? " with Shift" : "");
    EXPECT_EQ(g.buffers[static_cast<size_t>(g.bufferpos)].pos, c.pos) << SDL_GetKeyName(c.key);
  }
}

TEST_F(buffer_keys, ShiftBackslashMutesAndUnmutes) {
  g.bufferpos = 1;
  press(SDLK_BACKSLASH, {SDLK_LSHIFT});
  EXPECT_TRUE(g.buffers[1].muted.value());
  press(SDLK_BACKSLASH, {SDLK_LSHIFT});
  EXPECT_FALSE(g.buffers[1].muted.value());
  EXPECT_EQ(speech_.lines(), (strings{"General_Chats muted", "General_Chats unmuted"}));
}

TEST_F(buffer_keys, ShiftCCopiesEvenFromAnEmptyBuffer) {
  g.buffers[2].items.clear();
  press(SDLK_c, {SDLK_LSHIFT});
  EXPECT_EQ(speech_.lines(), strings{"Message copied"});
}

// The report quotes the current message and the typed reason as their own
// fields: a separator inside either is broken up.
TEST_F(buffer_keys, ReportingTheCurrentMessage) {
  connect();
  const struct {
    const char* message;
    const char* reason;
    const char* sent;
  } cases[] = {
      {"hello", "spam", "messagereport{}[]hello, {}[]spam"},
      {"a{}[]b{}[]", "x{}[]y", "messagereport{}[]a{} []b{} [], {}[]x{} []y"},
  };
  for (const auto& c : cases) {
    g.buffers[2].items[2] = c.message;
    answer_when_spoken menu(speech_, "Select an action", [&] {
      testsupport::push_key(SDLK_DOWN);
      testsupport::push_key(SDLK_RETURN);
    });
    answer_when_spoken prompt(speech_, "Type the reason you want to report this message", types(c.reason));
    press(SDLK_DELETE);
    EXPECT_EQ(requests_so_far(), strings{c.sent});
  }
}

// "quote" opens the chat prompt on the current message in quotation marks;
// the player's reply after it goes out as one chat line, and Escape sends
// nothing. With the chat switched off the prompt does not open.
TEST_F(buffer_keys, QuotingRepliesInTheChat) {
  connect();
  const std::string disabled =
      "You cannot send messages because you have disabled chat. Please select a channel by pressing F11";
  const struct {
    const char* what;
    bool chat;
    std::function<void()> answer;  // to the chat prompt; none: no prompt
    strings sent;
    strings spoken;
  } cases[] = {
      {"a reply", true, types("me too"), {"\"three\" me too"}, {"Select an action", "quote", "Type your message here."}},
      {"Escape", true, presses(SDLK_ESCAPE), {}, {"Select an action", "quote", "Type your message here."}},
      {"chat off", false, nullptr, {}, {"Select an action", "quote", disabled}},
  };
  for (const auto& c : cases) {
    g.chat = c.chat;
    {
      std::optional<answer_when_spoken> prompt;
      if (c.answer) prompt.emplace(speech_, "Type your message here.", c.answer);
      choose_action(0);
    }
    if (!c.sent.empty()) {
      EXPECT_TRUE(server_.wait_for(1, c.sent.front()).has_value()) << c.what;
    }
    EXPECT_EQ(chat_lines(), c.sent) << c.what;
    strings said = speech_.lines();
    said.resize(std::min(said.size(), c.spoken.size()));
    EXPECT_EQ(said, c.spoken) << c.what;
    EXPECT_EQ(requests_so_far(), strings{}) << c.what;
  }
}

// On an empty buffer each action says why nothing happens, asks nothing
// and sends nothing.
TEST_F(buffer_keys, AnEmptyBufferSaysWhyNothingHappens) {
  connect();
  g.buffers[2].items.clear();
  const struct {
    int downs;
    const char* said;
  } cases[] = {{0, "There is no message to quote."}, {1, "There is no message to report."}};
  for (const auto& c : cases) {
    choose_action(c.downs);
    const strings said = speech_.lines();
    EXPECT_FALSE(said.empty());
    if (!said.empty()) {
      EXPECT_EQ(said.back(), c.said);
    }
    EXPECT_TRUE(packets_so_far().empty()) << c.said;
  }
}

// Cancelling the menu ends the frame.
TEST_F(buffer_keys, CancellingTheMenuEndsTheFrame) {
  connect();
  answer_when_spoken menu(speech_, "Select an action", presses(SDLK_ESCAPE));
  EXPECT_TRUE(frame_ends_early(SDLK_DELETE));
}

TEST(MessageReport, KeepsTheThreeFields) {
  EXPECT_EQ(message_report("{}[]{}[]", ""), "messagereport{}[]{} []{} [], {}[]");
  EXPECT_EQ(message_report("{{}[]]", "}[]"), "messagereport{}[]{{} []], {}[]}[]");
}
