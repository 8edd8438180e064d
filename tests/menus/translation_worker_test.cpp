// The translation service on workers: the match goes on while a language
// list is asked for, Alt+Enter translations run one at a time, and a
// language stored by its name by an earlier version is translated as its
// code without a chooser opened first.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
#include "globals/globals.h"
#include "tests/menus/menus_fixture.h"
#include "tests/sound/sound_helpers.h"
#include "tests/support/http_server.h"
#include "tests/support/sound_log.h"
#include "tests/support/temp_dirs.h"
#include "tests/support/wait_limit.h"

using namespace menutest;
using namespace std::chrono_literals;

namespace {

// In place before any test of the program plays a sound.
testsupport::sound_log sounds;

const std::string worker_languages_json =
    R"([{"code":"en","name":"English"},{"code":"de","name":"German"},{"code":"fr","name":"French"}])";

class translation_worker_test : public menus_test {
 protected:
  translation_worker_test() {
    setenv("KALVORA_TRANSLATE", web_.base_url().c_str(), 1);
    g.writeprefs = [this] { ++writes_; };
  }

  int requests_for(const std::string& path) const {
    const auto all = web_.requests();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.path == path; }));
  }

  int writes_ = 0;
  testsupport::http_server web_;
};

}  // namespace

// The service takes seconds to give its languages: meanwhile the player
// hears that they are loading, the world goes on (a server message is
// applied) and Escape leaves the chooser before the list has come.
TEST_F(translation_worker_test, TheMatchGoesOnWhileTheLanguagesLoad) {
  web_.serve("/languages", worker_languages_json, 200, "application/json");
  // Far later than anything the test does meanwhile on any machine.
  web_.delay("/languages", testsupport::wait_limit);
  g.me.x = g.me.y = 1;
  server_.send(0, "move 7 8 0");
  bool languages_shown = true;
  std::optional<double> x_meanwhile;
  script({wait_until([this] { return requests_for("/languages") > 0; }), act([this] { apply_next(0); }),
          act([&] {
            languages_shown = !gm.m.items.empty() && gm.m.items.front().name != "loading";
            x_meanwhile = g.me.x;
          }),
          keys({SDLK_ESCAPE})});
  buffertransmenu();
  EXPECT_FALSE(languages_shown) << "the frame waited for the list";
  EXPECT_EQ(x_meanwhile, 7);
  EXPECT_TRUE(speech_.wait_for("Loading the translation languages."));
  EXPECT_EQ(g.buffersourcelang, "");
  EXPECT_EQ(writes_, 0);
}

// The loading notice gives way to the language list on its own, with no
// sound: the menu-close sound belongs to the player leaving a menu, and
// here nothing was left. Leaving the list itself does play it.
TEST_F(translation_worker_test, TheLoadingNoticeGivesWayToTheLanguagesQuietly) {
  testsupport::temp_dir pack;
  soundtest::make_open_pack(pack.path(), {"menuclose.ogg"});
  web_.serve("/languages", worker_languages_json, 200, "application/json");
  sounds.clear();
  std::vector<std::string> played_before_the_list;
  script({wait_until([] { return !gm.m.items.empty() && gm.m.items.front().name == "en"; }),
          act([&] { played_before_the_list = sounds.played(); }), keys({SDLK_ESCAPE})});
  buffertransmenu();
  EXPECT_EQ(played_before_the_list, std::vector<std::string>{});
  EXPECT_EQ(sounds.played(), std::vector<std::string>{"menuclose.ogg"}) << "leaving the list is heard";
  EXPECT_EQ(g.buffersourcelang, "");
}

// Alt+Enter while a translation is under way says so and asks nothing
// more; once it is spoken the next press translates again.
TEST_F(translation_worker_test, BufferTranslationsRunOneAtATime) {
  one_buffer_item("hola", "es", "en");
  web_.serve("/translate", R"({"translatedText":"hello"})", 200, "application/json");
  // Longer than three presses take on any machine, shorter than the
  // client waits for an answer.
  web_.delay("/translate", std::min<std::chrono::milliseconds>(testsupport::scaled(2s),
                                                               std::chrono::milliseconds(translation_timeout_ms / 2)));
  speech_.clear();
  translate_buffer_item();
  translate_buffer_item();
  translate_buffer_item();
  ASSERT_TRUE(speech_.wait_for("hello"));
  web_.delay("/translate", 0s);
  translate_buffer_item();
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  auto lines = speech_.lines();
  while (std::count(lines.begin(), lines.end(), "hello") < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
    lines = speech_.lines();
  }
  const std::string busy = "The last translation is still under way.";
  EXPECT_EQ(lines, (std::vector<std::string>{busy, busy, "hello", "hello"}));
  EXPECT_EQ(requests_for("/translate"), 2);
}

// A pair kept by name ("English", "German") by an earlier version, after a
// start (no list at hand): the first translation fetches the list and asks
// the service with the codes, with no chooser opened before.
TEST_F(translation_worker_test, NamesKeptByAnEarlierVersionAreSentAsCodes) {
  web_.serve("/languages", "[]", 200, "application/json");
  google_get_translation_languages();  // as after a start: no list at hand
  web_.serve("/languages", worker_languages_json, 200, "application/json");
  web_.serve("/translate", R"({"translatedText":"hallo"})", 200, "application/json");
  g.sendsourcelang = "English";
  g.sendtargetlang = "German";
  g.should_translate = true;
  std::thread(send_private_message, "hello", "bob").join();
  g.should_translate = false;
  ASSERT_TRUE(server_.wait_for(1, "/pm bob hallo").has_value());
  const auto requests = web_.requests();
  const auto translation = std::find_if(requests.rbegin(), requests.rend(), [](const auto& r) {
    return r.path == "/translate";
  });
  ASSERT_NE(translation, requests.rend());
  const auto body = nlohmann::json::parse(translation->body);
  EXPECT_EQ(body["source"], "en");
  EXPECT_EQ(body["target"], "de");
  g.sendsourcelang = "";
  g.sendtargetlang = "";
}
