// A stretch of a match as the server sends it, over the network: the map,
// two players joining and moving, one leaving, a positional sound, a chat
// line and the welcome that marks the map ready.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/world/player.h"
#include "game/netmsg/netloop.h"
#include "game/netmsg/world_calls.h"
#include "game/startup/match_entry.h"
#include "globals/globals.h"
#include "tests/netmsg/server_message_fixture.h"

using namespace std::chrono_literals;

using match_scenario = server_messages;

TEST_F(match_scenario, MapPlayersSoundsChatAndWelcome) {
  g.name = "me";
  g.mapname = "main";
  g.mapready = false;
  g.me = {10, 10, 0};
  std::vector<std::string> checks;
  g.fallcheck = [&] { checks.push_back("fallcheck"); };
  world_check.checkloc = [&] { checks.push_back("checkloc"); };

  server_.send(0, "mapdata platform:0:30:0:30:0:0:grass");
  server_.send(0, "online 12 10 0 anna main 24000");
  server_.send(0, "online2 40 40 0 bob main");
  ASSERT_TRUE(pump_until([] { return g.players.size() == 2; }));
  EXPECT_TRUE(checks.empty()) << "the map is not ready yet";
  EXPECT_EQ(buffer("online and offline notifications"), std::vector<std::string>{"friend anna came online"});

  server_.send(20, "update_player 13 11 0 anna main 90");
  server_.send(20, "update_player 41 40 0 bob main 180");
  server_.send(0, "land anna 13 11 0 main");
  ASSERT_TRUE(pump_until([] { return newest("grassland.ogg") != nullptr; }));
  EXPECT_EQ(vector(g.players[0]->x, g.players[0]->y, g.players[0]->z), vector(13, 11, 0));
  EXPECT_EQ(g.players[0]->facing, 90);
  EXPECT_EQ(vector(g.players[1]->x, g.players[1]->y, g.players[1]->z), vector(41, 40, 0));
  EXPECT_EQ(g.players[1]->facing, 180);
  EXPECT_EQ(newest("grassland.ogg")->x, 13);
  // Anna walked on grass and is heard where she now stands; Bob stands
  // where the map has no floor.
  std::vector<vector> steps;
  for (const auto& item : g.p.items)
    if (item->filename.rfind("grassstep", 0) == 0) steps.push_back({item->x, item->y, item->z});
  EXPECT_EQ(steps, std::vector<vector>{vector(13, 11, 0)});

  server_.send(0, "offline 41 40 0 bob main");
  server_.send(3, "bigexplode 20 20 0 main 80");
  server_.send(1, "chat anna: hi  there");
  ASSERT_TRUE(pump_until([] { return !buffer("General_Chats").empty(); }));
  ASSERT_EQ(g.players.size(), 1u);
  EXPECT_EQ(g.players[0]->name, "anna");
  ASSERT_TRUE(newest("bigexplode.ogg"));
  EXPECT_FLOAT_EQ(float(newest("bigexplode.ogg")->handle->pitch), 80);
  EXPECT_EQ(buffer("General_Chats"), std::vector<std::string>{"anna: hi  there"});
  EXPECT_EQ(buffer("online and offline notifications"),
            (std::vector<std::string>{"friend anna came online", "Friend bob went offline"}));

  server_.send(0, "play_s welcome.ogg");
  ASSERT_TRUE(pump_until([] { return g.mapready; }));
  EXPECT_EQ(checks, (std::vector<std::string>{"fallcheck", "checkloc"}));
  EXPECT_TRUE(newest("welcome.ogg"));
  EXPECT_EQ(requests(), (std::vector<std::string>{"resetfriends", "resetfriends"}));
  EXPECT_TRUE(speech_.lines().empty());
  world_check = {};
}

// Entering a match plays its two cues once each: neither goes on looping
// under the match.
TEST_F(match_scenario, EnteringPlaysItsCuesOnce) {
  g.netloop = [](bool, bool) { throw stop_frames{}; };
  EXPECT_THROW(game(true), stop_frames);
  g.netloop = nullptr;
  for (const char* cue : {"newmenuopen3.ogg", "misc349.ogg"}) {
    const pool_item item = newest(cue);
    ASSERT_TRUE(item) << cue;
    EXPECT_FALSE(item->looping) << cue;
  }
}
