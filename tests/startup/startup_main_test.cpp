#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/util/security.h"
#include "game/startup/kalvora_main.h"
#include "game/startup/preferences.h"
#include "globals/globals.h"
#include "tests/startup/startup_fixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A returning player's start, from the language folder to the main menu,
// which the player leaves at once.
TEST_F(startup_test, start_up_runs_its_steps_in_order_up_to_the_main_menu) {
  testsupport::sdl_session sdl;
  open_test_pack(program_.path(), {"buffer1.ogg", "buffer2.ogg", "fallingwithoutparachute.ogg",
                                   "flashbangbeep.ogg", "misc329.ogg", "gamedooropen.ogg"});
  testsupport::write_file(program_.path() / "lang" / ".lng", "hello=Hello\n");
  testsupport::write_file(program_.path() / "lang" / "en.txt", "hello=Hello\n");
  testsupport::write_file(settings_folder() / "settings.dat",
                          R"({"rules3": 1, "privacy": 1, "tutorial": 1, "buffersave": 0})");
  g.writeprefs = writeprefs;

  // The player leaves the main menu at once. Should it never come, the
  // test fails and Escape is pressed until start-up returns.
  std::atomic<bool> returned{false};
  std::thread player([this, &returned] {
    if (speech_.wait_for("Main menu")) {
      testsupport::push_key(SDLK_ESCAPE);
      return;
    }
    ADD_FAILURE() << "the main menu never came";
    while (!returned) {
      testsupport::push_key(SDLK_ESCAPE);
      std::this_thread::sleep_for(100ms);
    }
  });
  kalvora::main();
  returned = true;
  player.join();

  EXPECT_FALSE(fs::exists(program_.path() / "lang" / ".lng"));
  EXPECT_EQ(file_decrypt((program_.path() / "lang" / "en.txt").string(), g.langkey),
            std::optional<std::string>("hello=Hello\n"));
  EXPECT_TRUE(fs::exists(settings_.path() / "alsoft.ini"));
  EXPECT_EQ(g.weapons, std::vector<std::string>{"punch"});
  EXPECT_EQ(g.weapons2, std::vector<std::string>{"feet"});
  EXPECT_EQ(g.buffers.size(), 17u);
  EXPECT_EQ(g.p.behind_pitch_decrease, -5);
  EXPECT_EQ(g.distpool.behind_pitch_decrease, 5);
  EXPECT_EQ(g.distpool.max_distance, 2000);
  EXPECT_EQ(waits_, (std::vector<int>{500, 4000}));
  EXPECT_EQ(playing_on_main_pool(), (std::vector<std::string>{"misc329.ogg", "gamedooropen.ogg"}));
  EXPECT_TRUE(g.wind.player.playing());
  EXPECT_TRUE(g.flash.player.playing());
  EXPECT_EQ(float(g.wind.volume), -100);

  // "loading" first, the main menu last, no first-run question between.
  const auto spoken = speech_.lines();
  ASSERT_FALSE(spoken.empty());
  EXPECT_EQ(spoken.front(), "loading");
  EXPECT_NE(std::find(spoken.begin(), spoken.end(), "Main menu"), spoken.end());
  EXPECT_EQ(std::count_if(spoken.begin(), spoken.end(), [](const std::string& s) { return s.starts_with("Welcome to Kalvora"); }), 0);

  // The settings were written on the way (first-run steps and hand-over).
  const auto stored = nlohmann::json::parse(testsupport::read_file(settings_folder() / "settings.dat"));
  EXPECT_EQ(stored.size(), 78u);
  EXPECT_EQ(stored["rules3"], 1);
}
