// The real program where a player steps into a hole, walks through a door
// and leaves from the first main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "tests/e2e/client_session.h"
#include "tests/support/temp_dirs.h"

namespace {

using e2e::client_session;
using e2e::match_limit;
using std::chrono::milliseconds;

// How many lines of the sound log are `line` exactly.
int times_heard(const std::filesystem::path& log, const std::string& line) {
  std::istringstream lines(testsupport::read_file(log));
  int count = 0;
  for (std::string l; std::getline(lines, l);) count += l == line;
  return count;
}

// A field of grass with a door at the start (10, 10) that leads north to
// (10, 20), and a hole of one tile's width across the field just beyond,
// at y 21. The door plays its open sound once; the first step into the
// hole falls there, and nothing is reported from the floor around it.
TEST_F(client_session, a_door_sounds_once_and_a_step_into_a_hole_falls_there) {
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_match());
  limit = match_limit;
  testsupport::scripted_server& game = server.game();

  game.send(0, "mapname field");
  game.send(0,
            "mapdata platform:0:30:0:20:0:0:grass\nplatform:0:30:22:40:0:0:grass\n"
            "door:10:10:10:10:0:0:10:20:0:300:dooropen.ogg:doorclose.ogg");
  game.send(0, "play_s welcome.ogg");
  game.send(0, "Scripted: the field is ready.");
  ASSERT_TRUE(spoken("Scripted: the field is ready."));

  // Through the door: its open sound once, where the player stands; the
  // server still hears which sound the door made.
  ASSERT_TRUE(press_with_shift("Return"));
  EXPECT_TRUE(request("playonmap dooropen.ogg"));
  ASSERT_TRUE(request("move_to_a 10 20 0"));
  ASSERT_TRUE(heard("play doorclose.ogg"));
  EXPECT_EQ(times_heard(sound_log, "play dooropen.ogg"), 1);

  // One step north, into the hole: the fall starts there and then, and
  // the player sinks where the hole is, never reaching the grass beyond.
  ASSERT_TRUE(step_to("Up", 10, 21));
  EXPECT_TRUE(request("fall"));
  EXPECT_TRUE(heard("play fall.ogg"));
  EXPECT_TRUE(request("move_to_a 10 21 -1"));
  EXPECT_FALSE(game.wait_for(0, "move_to_a 10 22 0", milliseconds(0)));
}

// After "No, Thanks." at the first start's readme offer, the main menu's
// Exit ends the program the first time.
TEST_F(client_session, exit_from_the_first_main_menu_ends_the_program) {
  ASSERT_NO_FATAL_FAILURE(first_start_to_the_main_menu());
  ASSERT_TRUE(press("End"));
  ASSERT_TRUE(spoken("Exit"));
  ASSERT_TRUE(press("Return"));
  const auto end = std::chrono::steady_clock::now() + limit;
  while (client->running() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(client->how_it_ended(), "exited with status 0");
  const std::vector<std::string> said = speech.lines();
  EXPECT_EQ(std::count(said.begin(), said.end(), "Main menu"), 1);
}

}  // namespace
