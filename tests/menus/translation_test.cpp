// The translation language choosers and the translated private message,
// against a translation service on this machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/util/buffer.h"
#include "engine/util/translation.h"
#include "game/game_module.h"
#include "game/menus/friends.h"
#include "game/menus/translation_menus.h"
#include "game/startup/startup_buffers.h"
#include "globals/globals.h"
#include "tests/menus/menus_fixture.h"
#include "tests/support/http_server.h"

using namespace menutest;
using namespace std::chrono_literals;

namespace {

const std::string languages_json =
    R"([{"code":"en","name":"English","targets":["de","fr"]},)"
    R"({"code":"de","name":"German","targets":["en","fr"]},)"
    R"({"code":"fr","name":"French","targets":["en","de"]}])";

const std::string failure_notice = "The translation languages could not be loaded. Please try again later.";
const std::string buffer_source_intro = "Select the source language you want to use for translating buffer messages";
const std::string buffer_target_intro = "Select the target language you want to use for translating buffer messages";
const std::string sent_source_intro = "Select the source language you want to use for translating sent messages";
const std::string sent_target_intro = "Select the target language you want to use for translating sent messages";

class translation_test : public menus_test {
 protected:
  translation_test() {
    setenv("KALVORA_TRANSLATE", web_.base_url().c_str(), 1);
    g.writeprefs = [this] {
      writes_.push_back({g.buffersourcelang, g.buffertargetlang, g.sendsourcelang.load(), g.sendtargetlang.load()});
    };
  }
  // Waits until the language list is in and the menu of this intro shows it.
  frame languages_up(const std::string& intro) {
    return wait_until([this, intro] {
      const auto lines = speech_.lines();
      return std::find(lines.begin(), lines.end(), intro) != lines.end() && !gm.m.items.empty() &&
             gm.m.items.front().name == "en";
    });
  }

  // The four languages at each writing of the settings.
  std::vector<std::vector<std::string>> writes_;
  testsupport::http_server web_;
};

}  // namespace

// Each chooser: the source menu, then the target menu; each choice is
// stored (as the language's code) and written at once, leaving a menu ends
// the chooser.
TEST_F(translation_test, ChoosersStoreAndSaveEachChoice) {
  web_.serve("/languages", languages_json, 200, "application/json");
  // A module that cannot read the list fails here, never skips.
  ASSERT_EQ(google_get_translation_languages(), (std::vector<std::string>{"English", "German", "French"}));
  const std::vector<std::string> offered = {"en", "de", "fr"};
  struct row {
    std::string what;
    std::function<void()> chooser;
    std::vector<frame> frames;
    std::vector<std::vector<std::string>> writes;  // buffer source, target, send source, target
  };
  const std::string& first = offered[0];
  const std::string& second = offered[1];
  const frame buffer_source = languages_up(buffer_source_intro);
  const frame buffer_target = languages_up(buffer_target_intro);
  const frame sent_source = languages_up(sent_source_intro);
  const frame sent_target = languages_up(sent_target_intro);
  const std::vector<row> rows = {
      {"buffer pair",
       buffertransmenu,
       {buffer_source, keys({SDLK_DOWN}), keys({SDLK_RETURN}), buffer_target, keys({SDLK_RETURN})},
       {{second, "", "", "old"}, {second, first, "", "old"}}},
      {"sent pair",
       sendtransmenu,
       {sent_source, keys({SDLK_RETURN}), sent_target, keys({SDLK_DOWN}), keys({SDLK_RETURN})},
       {{"", "", first, "old"}, {"", "", first, second}}},
      {"source left", sendtransmenu, {sent_source, keys({SDLK_ESCAPE})}, {}},
      {"target left",
       buffertransmenu,
       {buffer_source, keys({SDLK_END}), keys({SDLK_RETURN}), buffer_target, keys({SDLK_ESCAPE})},
       {{offered[2], "", "", "old"}}},
  };
  for (const row& r : rows) {
    g.buffersourcelang = g.buffertargetlang = "";
    g.sendsourcelang = "";
    g.sendtargetlang = "old";
    writes_.clear();
    speech_.clear();
    script(r.frames);
    r.chooser();
    EXPECT_EQ(writes_, r.writes) << r.what;
  }
  EXPECT_TRUE(speech_.wait_for(buffer_target_intro));
}

// A service that fails is heard; nothing changes and the choosers stay
// usable for a later try.
TEST_F(translation_test, AFailingServiceIsSpoken) {
  web_.serve("/languages", "overloaded", 503);
  g.buffersourcelang = "";
  g.sendsourcelang = "";
  for (auto chooser : {buffertransmenu, sendtransmenu}) {
    speech_.clear();
    // The frame runs while the list is asked for; no language menu follows.
    bool shown = false;
    every_frame = [&] { shown = shown || (!gm.m.items.empty() && gm.m.items.front().name != "loading"); };
    // No key: the player waits for the list (the run ends with the chooser).
    script({wait_until([] { return false; })});
    chooser();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(speech_.wait_for(failure_notice));
    EXPECT_TRUE(writes_.empty());
  }
  EXPECT_EQ(g.buffersourcelang, "");
  EXPECT_EQ(g.sendsourcelang.load(), "");
}

// The private message goes out translated while translation is on; when
// the translation gives nothing the player hears why and nothing is sent,
// but with no language chosen it goes out as typed.
TEST_F(translation_test, PrivateMessagesAreTranslatedOnTheirThread) {
  g.should_translate = false;
  std::thread(send_private_message, "as typed, no escaping: /pm x", "bob").join();
  EXPECT_TRUE(server_.wait_for(1, "/pm bob as typed, no escaping: /pm x").has_value());

  g.should_translate = true;
  g.sendsourcelang = "en";
  g.sendtargetlang = "de";
  web_.serve("/translate", "not today", 500);
  speech_.clear();
  std::thread(send_private_message, "hello", "bob").join();
  EXPECT_TRUE(speech_.wait_for("The translation failed."));
  g.sendtargetlang = "";
  std::thread(send_private_message, "hello", "bob").join();
  EXPECT_TRUE(speech_.wait_for("No language selected for translation"));
  EXPECT_EQ(speech_.lines(), (std::vector<std::string>{"The translation failed.", "No language selected for translation"}));
  EXPECT_TRUE(server_.wait_for(1, "/pm bob hello").has_value());
  g.sendtargetlang = "de";

  web_.serve("/translate", R"({"translatedText":"hallo"})", 200, "application/json");
  ASSERT_EQ(google_translate("en", "de", "hello"), std::optional<std::string>("hallo"));
  std::thread(send_private_message, "hello", "bob").join();
  EXPECT_TRUE(server_.wait_for(1, "/pm bob hallo").has_value());
  EXPECT_TRUE(sent().empty());
}

// The menus speak the languages' names and store their codes; a pair kept
// by name by an earlier version becomes codes once a menu has the list.
// After a restart (no list loaded) the stored codes reach the service as
// they are.
TEST_F(translation_test, ChoosersSpeakNamesAndARestartTranslatesWithTheCodes) {
  web_.serve("/languages", languages_json, 200, "application/json");
  g.buffersourcelang = "English";
  g.buffertargetlang = "Klingon";
  g.sendsourcelang = "";
  g.sendtargetlang = "German";
  speech_.clear();
  script({languages_up(sent_source_intro), keys({SDLK_DOWN}), keys({SDLK_DOWN}), keys({SDLK_RETURN}), idle(),
          keys({SDLK_ESCAPE})});
  sendtransmenu();
  EXPECT_TRUE(speech_.wait_for("French"));
  EXPECT_EQ(g.sendsourcelang.load(), "fr");
  EXPECT_EQ(g.sendtargetlang.load(), "de") << "an earlier version's name";
  EXPECT_EQ(g.buffersourcelang, "en");
  EXPECT_EQ(g.buffertargetlang, "Klingon") << "a name the list does not know is kept";

  web_.serve("/languages", "[]", 200, "application/json");
  google_get_translation_languages();  // as after a restart: no list at hand
  web_.serve("/translate", R"({"translatedText":"hallo"})", 200, "application/json");
  g.should_translate = true;
  std::thread(send_private_message, "salut", "bob").join();
  g.should_translate = false;
  ASSERT_TRUE(server_.wait_for(1, "/pm bob hallo").has_value());
  // The list asked for after the restart may come in after the
  // translation: the translation's is the last request for /translate.
  const auto requests = web_.requests();
  const auto translation = std::find_if(requests.rbegin(), requests.rend(),
                                        [](const testsupport::http_request& r) { return r.path == "/translate"; });
  ASSERT_NE(translation, requests.rend());
  const auto body = nlohmann::json::parse(translation->body);
  EXPECT_EQ(body["source"], "fr");
  EXPECT_EQ(body["target"], "de");
}

// Alt+Enter on a buffer item: the item is translated with the buffer pair
// on a thread of its own (the frame does not wait for a slow service) and
// the translation is spoken; a failure is spoken as one.
TEST_F(translation_test, BufferItemsAreTranslatedAndSpoken) {
  one_buffer_item("hola", "es", "en");
  web_.serve("/translate", R"({"translatedText":"hello"})", 200, "application/json");
  web_.delay("/translate", 6s);
  speech_.clear();
  const auto before = std::chrono::steady_clock::now();
  translate_buffer_item();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 3s) << "the frame waited for the service";
  ASSERT_TRUE(speech_.wait_for("hello"));
  const auto body = nlohmann::json::parse(web_.requests().back().body);
  EXPECT_EQ(body["q"], "hola");
  EXPECT_EQ(body["source"], "es");
  EXPECT_EQ(body["target"], "en");

  struct row {
    const char* what;
    int status;
    std::string source;
    const char* spoken;
  };
  const row rows[] = {
      {"the service fails", 500, "es", "The translation failed."},
      {"no source language", 200, "", "No language selected for translation"},
  };
  web_.delay("/translate", 0s);
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    web_.serve("/translate", R"({"translatedText":"hello"})", r.status, "application/json");
    g.buffersourcelang = r.source;
    speech_.clear();
    translate_buffer_item();
    ASSERT_TRUE(speech_.wait_for(r.spoken));
    EXPECT_EQ(speech_.lines(), std::vector<std::string>{r.spoken});
  }
}
