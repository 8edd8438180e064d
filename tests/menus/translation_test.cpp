// The translation language choosers and the translated private message,
// against a translation service on this machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/util/translation.h"
#include "game/game_module.h"
#include "game/menus/friends.h"
#include "game/menus/translation_menus.h"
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

class translation_test : public menus_test {
 protected:
  translation_test() {
    setenv("KALVORA_TRANSLATE", web_.base_url().c_str(), 1);
    g.writeprefs = [this] {
      writes_.push_back({g.buffersourcelang, g.buffertargetlang, g.sendsourcelang.load(), g.sendtargetlang.load()});
    };
  }
  // The four languages at each writing of the settings.
  std::vector<std::vector<std::string>> writes_;
  testsupport::http_server web_;
};

}  // namespace

// Each chooser: the source menu, then the target menu; each choice is
// stored and written at once, leaving a menu ends the chooser.
TEST_F(translation_test, ChoosersStoreAndSaveEachChoice) {
  web_.serve("/languages", languages_json, 200, "application/json");
  const std::vector<std::string> offered = google_get_translation_languages();
  // A module that cannot read the list fails here, never skips.
  ASSERT_EQ(offered, (std::vector<std::string>{"English", "German", "French"}));
  struct row {
    std::string what;
    std::function<void()> chooser;
    std::vector<frame> frames;
    std::vector<std::vector<std::string>> writes;  // buffer source, target, send source, target
  };
  const std::string& first = offered[0];
  const std::string& second = offered[1];
  const std::vector<row> rows = {
      {"buffer pair", buffertransmenu, {keys({SDLK_DOWN}), keys({SDLK_RETURN}), idle(), keys({SDLK_RETURN})},
       {{second, "", "", "old"}, {second, first, "", "old"}}},
      {"sent pair", sendtransmenu, {keys({SDLK_RETURN}), idle(), keys({SDLK_DOWN}), keys({SDLK_RETURN})},
       {{"", "", first, "old"}, {"", "", first, second}}},
      {"source left", sendtransmenu, {keys({SDLK_ESCAPE})}, {}},
      {"target left", buffertransmenu, {keys({SDLK_END}), keys({SDLK_RETURN}), idle(), keys({SDLK_ESCAPE})},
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
  EXPECT_TRUE(speech_.wait_for("Select the target language you want to use for translating buffer messages"));
}

// A service that fails is heard; nothing changes and the choosers stay
// usable for a later try.
TEST_F(translation_test, AFailingServiceIsSpoken) {
  web_.serve("/languages", "overloaded", 503);
  g.buffersourcelang = "";
  g.sendsourcelang = "";
  for (auto chooser : {buffertransmenu, sendtransmenu}) {
    speech_.clear();
    bool shown = false;
    every_frame = [&] { shown = true; };
    script({});
    chooser();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(speech_.wait_for(failure_notice));
    EXPECT_TRUE(writes_.empty());
  }
  EXPECT_EQ(g.buffersourcelang, "");
  EXPECT_EQ(g.sendsourcelang.load(), "");
}

// The private message goes out translated while translation is on; when
// the translation gives nothing the player hears why and nothing is sent.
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
  EXPECT_TRUE(speech_.wait_for("No language selected for translation"));

  web_.serve("/translate", R"({"translatedText":"hallo"})", 200, "application/json");
  ASSERT_EQ(google_translate("en", "de", "hello"), std::optional<std::string>("hallo"));
  std::thread(send_private_message, "hello", "bob").join();
  EXPECT_TRUE(server_.wait_for(1, "/pm bob hallo").has_value());
  EXPECT_TRUE(sent().empty());
}
