// Message buffer keys: moving, muting, copying, and the action menu that
// quotes or reports the current message.
#include "game/controls/buffer_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/util/buffer.h"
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
    buffer_hooks().quote = [this](const std::string& item) { quoted_.push_back(item); };
  }
  strings quoted_;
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

TEST_F(buffer_keys, QuotingAndCancelling) {
  connect();
  {
    answer_when_spoken menu(speech_, "Select an action", presses(SDLK_RETURN));
    press(SDLK_DELETE);
  }
  EXPECT_EQ(quoted_, strings{"three"});
  // A report of an empty buffer asks nothing and sends nothing.
  g.buffers[2].items.clear();
  {
    answer_when_spoken menu(speech_, "Select an action", [] {
      testsupport::push_key(SDLK_DOWN);
      testsupport::push_key(SDLK_RETURN);
    });
    press(SDLK_DELETE);
  }
  EXPECT_EQ(requests_so_far(), strings{});
  // Cancelling the menu ends the frame.
  answer_when_spoken menu(speech_, "Select an action", presses(SDLK_ESCAPE));
  EXPECT_TRUE(frame_ends_early(SDLK_DELETE));
}

TEST(MessageReport, KeepsTheThreeFields) {
  EXPECT_EQ(message_report("{}[]{}[]", ""), "messagereport{}[]{} []{} [], {}[]");
  EXPECT_EQ(message_report("{{}[]]", "}[]"), "messagereport{}[]{{} []], {}[]}[]");
}
