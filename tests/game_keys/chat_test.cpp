// Chat keys: the prompt, the message thread that sends what was typed, the
// refusals and which keys end the frame.
#include "game/controls/chat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "globals/globals.h"
#include "game/controls/kalvoraloop.h"
#include "game/netmsg/netloop.h"
#include "tests/game_keys/keys_fixture.h"
#include "tests/support/http_server.h"
#include "tests/support/sdl_input.h"

namespace {

using strings = std::vector<std::string>;

struct chat_case {
  const char* what;
  std::function<void()> state;
  std::initializer_list<SDL_Keycode> held;
  SDL_Keycode key;
  const char* prompt;
  int channel;
  const char* sent;  // what the server gets for the typed "hi {}[] there "
};

const std::string typed = "hi {}[] there ";

}  // namespace

// Each prompt's text goes out once, unchanged (blanks and all), on its
// channel.
TEST_F(keys_test, TypedMessagesAreSentOnTheirChannels) {
  connect();
  const auto none = [] {};
  const chat_case cases[] = {
      {"F4", [] { g.builder = true; }, {}, SDLK_F4, "Type your message here.", 0, "admchat "},
      {"J", none, {}, SDLK_j, "Type your team message here.", 0, "teammessage "},
      {"backslash", none, {}, SDLK_BACKSLASH, "Type a map message here.", 0, "mapmessage "},
      {"apostrophe", [] { g.ingroup = true; }, {}, SDLK_QUOTE, "Type a group message here.", 0, "groupmessage "},
      {"Shift+apostrophe",
       [] { g.incommunity = true; },
       {SDLK_LSHIFT},
       SDLK_QUOTE,
       "Type a community message here.",
       0,
       "communitymessage "},
      {"slash", none, {}, SDLK_SLASH, "Type your message here.", 1, ""},
      {"equals", [] { g.admin = true; }, {}, SDLK_EQUALS, "Type an admin command here.", 1, "/"},
  };
  for (const chat_case& c : cases) {
    g.builder = g.admin = false;
    c.state();
    {
      answer_when_spoken player(speech_, c.prompt, types(typed));
      press(c.key, c.held);
    }
    EXPECT_TRUE(server_.wait_for(c.channel, c.sent + typed).has_value()) << c.what;
    server_.clear_packets();
  }
}

// The admin command line answers the '=' character wherever the layout
// puts it, and the key where a US keyboard has '=', whatever it types.
TEST_F(keys_test, TheCommandLineOpensFromEitherEqualsKey) {
  connect();
  g.admin = true;
  const struct {
    const char* what;
    SDL_Keycode key;
    SDL_Scancode at;
  } keys[] = {
      {"'=' on another key", SDLK_EQUALS, SDL_SCANCODE_RIGHTBRACKET},
      {"another character on the US '=' key", static_cast<SDL_Keycode>(0xB4), SDL_SCANCODE_EQUALS},
  };
  for (const auto& k : keys) {
    {
      answer_when_spoken player(speech_, "Type an admin command here.", types("kick bob"));
      testsupport::push_key_at(k.key, k.at);
      kalvoraloop();
    }
    EXPECT_TRUE(server_.wait_for(1, "/kick bob").has_value()) << k.what;
    server_.clear_packets();
  }
}

// A cancelled or empty prompt sends nothing.
TEST_F(keys_test, ACancelledPromptSendsNothing) {
  connect();
  {
    answer_when_spoken player(speech_, "Type a map message here.", presses(SDLK_ESCAPE));
    press(SDLK_BACKSLASH);
  }
  {
    answer_when_spoken player(speech_, "Type your message here.", presses(SDLK_RETURN));
    press(SDLK_SLASH);
  }
  EXPECT_EQ(requests_so_far(), strings{});
  for (const auto& p : server_.packets()) ADD_FAILURE() << "sent: " << p.data;
}

// The server switches the public chat off and on: off, the slash key
// says why no message can be sent and opens no prompt; on again, it opens
// the prompt.
TEST_F(keys_test, TheServerSwitchesThePublicChatOffAndOn) {
  connect();
  const auto from_server = [](const char* message) {
    g.e = network_event{event_receive, 0, 1, message};
    netloop(false, false);
  };
  const std::string refusal =
      "You cannot send messages because you have disabled chat. Please select a channel by pressing F11";
  from_server("chatdisable");
  {
    // Should the prompt open after all, it is closed, so the test goes on.
    speech_.clear();
    std::atomic<bool> done{false};
    std::thread closer([this, &done] {
      while (!done) {
        const auto said = speech_.lines();
        if (std::find(said.begin(), said.end(), "Type your message here.") != said.end()) {
          testsupport::push_key(SDLK_ESCAPE);
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    press(SDLK_SLASH);
    done = true;
    closer.join();
  }
  EXPECT_EQ(speech_.lines(), strings{refusal});

  from_server("chatenable");
  {
    answer_when_spoken player(speech_, "Type your message here.", types("back on"));
    press(SDLK_SLASH);
  }
  EXPECT_TRUE(server_.wait_for(1, "back on").has_value());
}

// K tells the server that the player types; the reply goes out from its
// thread, and a cancelled reply says the player stopped.
TEST_F(keys_test, ReplyToTheLastPrivateMessage) {
  connect();
  g.reply = "bob";
  {
    answer_when_spoken player(speech_, "Enter reply", types("see you"));
    press(SDLK_k);
  }
  EXPECT_TRUE(server_.wait_for(1, "/pm bob see you").has_value());
  EXPECT_EQ(requests_so_far(), strings{"is_typing bob"});

  g.reply = "bob";
  {
    answer_when_spoken player(speech_, "Enter reply", presses(SDLK_ESCAPE));
    press(SDLK_k);
  }
  EXPECT_EQ(requests_so_far(), (strings{"is_typing bob", "is_not_typing bob"}));
}

// Without rights, F4 and the equals key do nothing and the frame goes on;
// with rights even a cancelled prompt ends it. J does nothing while
// spectating or in the lobby.
TEST_F(keys_test, GuardsOfTheChatKeys) {
  connect();
  g.admin = g.builder = false;
  EXPECT_FALSE(frame_ends_early(SDLK_F4));
  EXPECT_EQ(speech_.lines(), strings{});
  g.watching = "ann";
  EXPECT_FALSE(frame_ends_early(SDLK_j));
  g.watching.clear();
  g.mapname = "lobby";
  EXPECT_FALSE(frame_ends_early(SDLK_j));
  EXPECT_EQ(speech_.lines(), strings{});
}

TEST_F(keys_test, RefusalsThatEndTheFrameAndThoseThatDoNot) {
  connect();
  g.ingroup = false;
  EXPECT_FALSE(frame_ends_early(SDLK_QUOTE));
  g.chat = false;
  EXPECT_TRUE(frame_ends_early(SDLK_SLASH));
  EXPECT_FALSE(frame_ends_early(SDLK_SLASH, {SDLK_LSHIFT}));  // whoonline goes on
}

TEST_F(keys_test, APromptEndsTheFrameWhetherOrNotTextWasTyped) {
  connect();
  g.admin = true;
  answer_when_spoken player(speech_, "Type your message here.", presses(SDLK_ESCAPE));
  EXPECT_TRUE(frame_ends_early(SDLK_F4));
}

// With translation of sent messages on, the thread sends the service's
// translation; when there is none it says why and sends nothing: the
// language menu is the mend only for an unset language pair, anything else
// is the service's failure.
TEST_F(keys_test, MessageThreadsTranslateWhenAsked) {
  connect();
  testsupport::http_server service;
  service.serve("/translate", R"({"translatedText":"hallo zusammen"})", 200, "application/json");
  testsupport::http_server failing;
  failing.serve("/translate", R"({"error":"the service is down"})", 500, "application/json");
  setenv("KALVORA_TRANSLATE", service.base_url().c_str(), 1);
  g.sendsourcelang = "en";
  g.sendtargetlang = "de";
  g.should_translate = true;
  {
    answer_when_spoken player(speech_, "Type a map message here.", types("hello all"));
    press(SDLK_BACKSLASH);
  }
  EXPECT_TRUE(server_.wait_for(0, "mapmessage hallo zusammen").has_value());

  struct failure {
    const char* what;
    std::string service;
    const char* source;
    const char* target;
    std::string text;
    const char* spoken;
  };
  // With no language chosen the message goes out as typed; other failures
  // send nothing.
  const failure failures[] = {
      {"no target language", service.base_url(), "en", "", "hello", "No language selected for translation"},
      {"no source language", service.base_url(), "", "de", "hello again", "No language selected for translation"},
      {"no service", "", "en", "de", "hello", "The translation failed."},
      {"the service fails", failing.base_url(), "en", "de", "hello", "The translation failed."},
      {"a text over 64 KiB", service.base_url(), "en", "de", std::string(64 * 1024 + 1, 'a'), "The translation failed."},
      {"a text that is not UTF-8", service.base_url(), "en", "de", "caf\xe9", "The translation failed."},
  };
  for (const failure& f : failures) {
    SCOPED_TRACE(f.what);
    speech_.clear();
    setenv("KALVORA_TRANSLATE", f.service.c_str(), 1);
    g.sendsourcelang = f.source;
    g.sendtargetlang = f.target;
    start_message_thread("mapmessage ", 0, f.text);
    ASSERT_TRUE(speech_.wait_for(f.spoken));
    EXPECT_EQ(speech_.lines(), strings{f.spoken});
  }
  g.should_translate = false;
  ASSERT_TRUE(server_.wait_for(0, "mapmessage hello").has_value());
  ASSERT_TRUE(server_.wait_for(0, "mapmessage hello again").has_value());
  strings requests = requests_so_far();  // each from its own thread, in any order
  std::sort(requests.begin(), requests.end());
  EXPECT_EQ(requests, (strings{"mapmessage hallo zusammen", "mapmessage hello", "mapmessage hello again"}));
}

// Many threads at once, each with its own text: every message arrives
// once and whole (the ThreadSanitizer build runs this too).
TEST_F(keys_test, ManyMessageThreadsAtOnce) {
  connect();
  constexpr int count = 40;
  for (int i = 0; i < count; ++i) start_message_thread("mapmessage ", 0, "text " + std::to_string(i));
  ASSERT_TRUE(server_.wait_count(count));
  std::vector<std::string> seen;
  for (const auto& p : server_.packets()) seen.push_back(p.data);
  std::sort(seen.begin(), seen.end());
  std::vector<std::string> expected;
  for (int i = 0; i < count; ++i) expected.push_back("mapmessage text " + std::to_string(i));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(seen, expected);
}
