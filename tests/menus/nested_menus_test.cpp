// Menus the server opens inside another menu of the match: the death menu
// inside the inventory, friends and notification menus, and questions
// asked inside questions. Each keeps its own entries and keys, and a menu
// that is back speaks again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/input/events.h"
#include "game/controls/inventory_keys.h"
#include "game/game_module.h"
#include "game/menus/inventory_menu.h"
#include "game/menus/server_menu.h"
#include "globals/globals.h"
#include "globals/unwind.h"
#include "tests/menus/menus_fixture.h"

using namespace menutest;
using namespace std::chrono_literals;

namespace {

// The I key, as the frame's key handling meets it.
void press_inventory_key() {
  testsupport::push_key(SDLK_i);
  process_events();
  inventory_menu_key(nullptr);
}

// Cancels a text prompt that opens while it lives, so that a prompt opened
// by mistake fails the test instead of waiting for a player.
class prompt_canceller {
 public:
  explicit prompt_canceller(const testsupport::speech_log& speech)
      : thread_([this, &speech] {
          while (!stop_) {
            for (const std::string& line : speech.lines()) {
              if (line.starts_with("Type the private message") && !cancelled_) {
                cancelled_ = true;
                testsupport::push_key(SDLK_ESCAPE);
              }
            }
            std::this_thread::sleep_for(20ms);
          }
        }) {}
  ~prompt_canceller() {
    stop_ = true;
    thread_.join();
  }
  prompt_canceller(const prompt_canceller&) = delete;
  prompt_canceller& operator=(const prompt_canceller&) = delete;

 private:
  std::atomic<bool> stop_ = false;
  std::atomic<bool> cancelled_ = false;
  std::thread thread_;
};

}  // namespace

// The player dies while a menu of the match is open, and an inventory
// record comes while the death menu asks. The death menu keeps its two
// entries and takes the player's Down and Enter ("Go back to lobby"); the
// menu around it acts on none of those keys, and once it is back it shows
// the new inventory (the inventory menu) or its own entries.
TEST_F(menus_test, DeathMenuInsideAnotherMenu) {
  struct row {
    std::string what;
    std::string record;
    std::function<void()> open;
    std::vector<std::string> requests;
    std::vector<std::string> back;  // texts of the outer menu once it is back
  };
  const std::string friends = "anna, online, map main<anna<true\tbob<bob<true";
  const std::string notifications = "disable sounds<snd<true\tenable music<mus<true";
  const auto open_inventory = [] { press_inventory_key(); };
  const std::vector<row> rows = {
      {"inventory", R"({"rope": 2})", open_inventory, {"regenerate2", "aim 0"}, {"rope: You have 2."}},
      // The emptied inventory closes once it is back; nothing is left to show.
      {"inventory, emptied", "{}", open_inventory, {"regenerate2", "aim 0"}, {}},
      {"friends", R"({"rope": 2})", [&] { serverside_menu("friendpmchoose", "Friends", friends); },
       {"regenerate2", "aim 0", "friendpmchoose back"}, {"anna, online, map main", "bob"}},
      {"notifications", R"({"rope": 2})", [&] { serverside_menu("notifys", "Notification settings", notifications); },
       {"regenerate2", "aim 0", "notifys back"}, {"disable sounds", "enable music"}},
  };
  g.mapname = "lobby";
  g.can_move = true;
  g.jumping = false;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    g.inv = {{"pistol", 1}};
    std::vector<std::string> in_death_menu, back;
    speech_.clear();
    const prompt_canceller canceller(speech_);
    script({act([&] {
              server_.send(0, "die");
              apply_next(0);
            }),
            act([] { g.loldietimer.force(3500); }),  // the wait is over
            act([&] {
              server_.send(19, r.record);
              apply_next(19);
              in_death_menu = item_names();
            }),
            keys({SDLK_DOWN}), keys({SDLK_RETURN}), idle(), idle(), act([&] { back = item_texts(); })});
    r.open();
    EXPECT_EQ(in_death_menu, (std::vector<std::string>{"watch", "lobby"}));
    EXPECT_EQ(sent(), r.requests);
    EXPECT_EQ(back, r.back);
    EXPECT_FALSE(g.invmenu);
  }
}

// A menu left by an unwind (a lost connection, a new login) leaves the
// inventory menu's flag down: later records rewrite no other menu.
TEST_F(menus_test, InventoryMenuLeftByAnUnwind) {
  g.mapname = "lobby";
  g.inv = {{"pistol", 1}};
  g.can_move = true;
  g.jumping = false;
  script({act([] { throw unwind_to_login{}; })});
  EXPECT_THROW(press_inventory_key(), unwind_to_login);
  EXPECT_FALSE(g.invmenu);
}

// Fourteen questions, each asked inside the one before: as each is
// answered the one around it is back, and the player hears it again
// before answering it.
TEST_F(menus_test, QuestionsInsideQuestionsAreSpokenAgain) {
  constexpr int questions = 14;
  const auto question = [](int i) { return "Question " + std::to_string(i) + "?"; };
  for (int i = 1; i <= questions; ++i) server_.send(0, "yesno " + question(i));
  std::vector<frame> frames;
  for (int i = 2; i <= questions; ++i) frames.push_back(act([this] { apply_next(0); }));
  script(frames);  // then Escape, every few frames
  apply_next(0);
  EXPECT_EQ(sent(), std::vector<std::string>(questions, "yesno no"));
  const std::vector<std::string> lines = speech_.lines();
  const auto last = std::find(lines.begin(), lines.end(), question(questions));
  ASSERT_NE(last, lines.end());
  std::vector<std::string> expected = {question(questions), "yes"};
  for (int i = questions - 1; i >= 1; --i) {
    expected.push_back(question(i));
    expected.push_back("yes");
  }
  EXPECT_EQ(std::vector<std::string>(last, lines.end()), expected);
}
