// The map arriving, the map ready mark, watching, forced moves, plain
// server sounds and zombie mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/netmsg/world_calls.h"
#include "game/startup/match_reset.h"
#include "game/world/death.h"
#include "game/world/positions.h"
#include "game/world/jump_and_fall.h"
#include "game/world/map_access.h"
#include "globals/globals.h"
#include "tests/netmsg/server_message_fixture.h"

namespace {

// The world checks the messages run, in the order they ran.
struct checks_seen {
  std::vector<std::string> calls;
  checks_seen() {
    g.fallcheck = [this] { calls.push_back("fallcheck"); };
    world_check.checkloc = [this] { calls.push_back("checkloc"); };
    world_check.positions = [this] { calls.push_back("positions " + std::to_string(g.me.x)); };
    world_check.death = [this] { calls.push_back("death"); };
  }
  ~checks_seen() {
    g.fallcheck = nullptr;
    world_check = {};
  }
};

}  // namespace

using map_and_watching = server_messages;

TEST_F(map_and_watching, WelcomeSoundMarksTheMapReadyBeforeItPlays) {
  checks_seen seen;
  g.mapready = false;
  // "Welcome" with a capital letter is only a sound.
  command("play_s Welcome.ogg");
  EXPECT_FALSE(g.mapready);
  EXPECT_TRUE(seen.calls.empty());

  world_check.checkloc = [&] {
    seen.calls.push_back("checkloc");
    EXPECT_TRUE(sounds().empty()) << "the checks run before the sound starts";
  };
  command("play_s welcome_back.ogg");
  EXPECT_TRUE(g.mapready);
  EXPECT_EQ(seen.calls, (std::vector<std::string>{"fallcheck", "checkloc"}));
  EXPECT_EQ(sounds(), std::vector<std::string>{"welcome_back.ogg"});
  EXPECT_FALSE(newest("welcome_back.ogg")->looping);

  // The name is used as it comes: no extension is added.
  g.p.destroy_all();
  command("play_s beep");
  command("play_s beep.ogg");
  EXPECT_EQ(sounds(), std::vector<std::string>{"beep.ogg"});
}

TEST_F(map_and_watching, PlainSoundsAndTheirGuards) {
  command("play_s2 beep.ogg");
  ASSERT_TRUE(newest("beep.ogg"));
  EXPECT_FLOAT_EQ(float(newest("beep.ogg")->handle->volume), -25);
  // A sound that cannot be played is silent and changes nothing.
  command("play_s2 nosuch.ogg");
  command("play_s2 ../secret");
  EXPECT_EQ(sounds(), std::vector<std::string>{"beep.ogg"});
  // Without a sound name the rows do not take the message: it is spoken.
  command("play_s");
  command("play_s2");
  EXPECT_EQ(speech_.lines(), (std::vector<std::string>{"play_s", "play_s2"}));
}

TEST_F(map_and_watching, MapDataChecksTheFallAndZoneOnlyOnceTheMapIsReady) {
  checks_seen seen;
  g.mapready = false;
  command("mapdata platform:0:10:0:10:0:0:grass");
  EXPECT_TRUE(seen.calls.empty());
  g.mapready = true;
  command("mapdata platform:0:10:0:10:0:0:grass\nzone:0:5:0:5:0:0:north gate");
  EXPECT_EQ(seen.calls, (std::vector<std::string>{"fallcheck", "checkloc"}));
  EXPECT_TRUE(g.mapready);  // a new map does not clear the mark
  EXPECT_TRUE(speech_.lines().empty());
}

// A player who left a match standing in a zone and starts a new one there
// hears the zone again, and the server of the new match is told it: the
// new match compares with no zone of the last one.
TEST_F(map_and_watching, ANewMatchTellsTheZoneItStartsInAgain) {
  // The real checks, whatever a test before left.
  const world_checks before = world_check;
  world_check = {checkloc, positions, death};
  const auto a_match_starts = [] {
    g.me = {10, 10, 0};
    command("mapname practice");
    command("mapdata platform:0:20:0:20:0:0:grass\nzone:0:20:0:20:0:5:the meadow");
    command("play_s welcome.ogg");
  };
  const auto times_said = [&](const std::string& line) {
    const std::vector<std::string> said = speech_.lines();
    return std::count(said.begin(), said.end(), line);
  };
  const auto zone_requests = [&] {
    const std::vector<std::string> sent = requests();
    return std::count(sent.begin(), sent.end(), "update_zone the meadow");
  };
  a_match_starts();
  EXPECT_EQ(times_said("the meadow"), 1);
  EXPECT_EQ(zone_requests(), 1);

  // Left (the confirmed leave's reset), then logged in again.
  reset();
  connect();
  a_match_starts();
  EXPECT_EQ(times_said("the meadow"), 2);
  EXPECT_EQ(zone_requests(), 1);
  EXPECT_EQ(g.currentloc, "the meadow");
  world_check = before;
}

// A map is one text after the keyword: a large one holds more blanks than
// a message may have fields, and is still taken whole.
TEST_F(map_and_watching, MapDataWithMoreBlanksThanAMessageHasFieldsIsTaken) {
  checks_seen seen;
  g.mapready = true;
  std::string map = "platform:0:10:0:10:0:0:grass\nzone:0:5:0:5:0:0:north gate\n";
  for (int i = 0; i < 270'000; ++i) map += "sign:1:1:0:a b c d e f g h i\n";
  ASSERT_GT(std::count(map.begin(), map.end(), ' '), 2'097'152 + 1);
  command("mapdata " + map);
  EXPECT_EQ(get_zone_at(2, 2, 0), "north gate");
  EXPECT_EQ(seen.calls, (std::vector<std::string>{"fallcheck", "checkloc"}));
  EXPECT_TRUE(speech_.lines().empty());
}

TEST_F(map_and_watching, ForcedMoveSetsThePositionThenRunsThePositionWatch) {
  checks_seen seen;
  g.me = {1, 1, 1};
  command("move 12.5 -3 2 ignored");
  EXPECT_EQ(g.me, vector(12.5, -3, 2));
  EXPECT_EQ(seen.calls, std::vector<std::string>{"positions 12.500000"});
  // Two numbers are not a move: the message is spoken.
  command("move 4 5");
  EXPECT_EQ(g.me, vector(12.5, -3, 2));
  EXPECT_EQ(speech_.lines(), std::vector<std::string>{"move 4 5"});
}

// A respawn out of a hole onto the floor: the floor is tested where the
// player now stands, so no fall is reported.
TEST_F(map_and_watching, AForcedMoveOutOfAHoleReportsNoFall) {
  checks_seen seen;
  world_check.positions = [] { fallcheck(); };
  load_map("platform:0:10:0:10:0:0:grass");
  g.mapready = true;
  g.me = {20, 20, -5};
  g.mr = {20, 20, 0};
  command("move 5 5 0");
  EXPECT_FALSE(g.falling);
  EXPECT_TRUE(requests().empty()) << testing::PrintToString(requests());
  // Moved over nothing, the player falls.
  command("move 30 30 0");
  EXPECT_TRUE(g.falling);
  EXPECT_EQ(requests(), std::vector<std::string>{"fall"});
}

TEST_F(map_and_watching, WatchingStartsAndStops) {
  command("matchwatch bob");
  EXPECT_EQ(g.watching, "bob");
  EXPECT_TRUE(g.should_watch);
  EXPECT_EQ(speech_.lines(), std::vector<std::string>{"bob"});

  g.aim = 3;
  command("matchwatchstop");
  EXPECT_EQ(g.watching, "");
  EXPECT_EQ(g.aim, 0);
  EXPECT_TRUE(g.should_watch);  // following ends without a watched name
  // Sent back as it came, also when nobody is watched.
  command("matchwatchstop now");
  EXPECT_EQ(requests(), (std::vector<std::string>{"matchwatchstop", "matchwatchstop now"}));

  command("matchwatch anna");
  g.aim = -2;
  command("matchwatchstopnoserver");
  EXPECT_EQ(g.watching, "");
  EXPECT_EQ(g.aim, 0);
  EXPECT_TRUE(requests().empty());
}

TEST_F(map_and_watching, ZombieModeAddsAClawEachTime) {
  g.mapname = "main";
  g.zombie = false;
  g.walktime = 250;
  g.weapons = {"dummy", "rifle"};
  g.w = 1;
  command("zombie");
  command("zombie");
  EXPECT_TRUE(g.zombie);
  EXPECT_EQ(g.walktime, 300);
  EXPECT_EQ(g.weapons, (std::vector<std::string>{"dummy", "rifle", "claw", "claw"}));
  EXPECT_EQ(g.w, 3);
  EXPECT_EQ(g.ww, 3);
  EXPECT_EQ(requests(), (std::vector<std::string>{"draw claw", "draw claw"}));

  // On a zombie map nothing happens and nothing is sent.
  g.mapname = "the zombie mall";
  g.zombie = false;
  command("zombie");
  EXPECT_FALSE(g.zombie);
  EXPECT_EQ(g.weapons.size(), 4u);
  EXPECT_TRUE(requests().empty());
}
