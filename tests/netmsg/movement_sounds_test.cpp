// Other players' jumps, landings and falls heard where they happened, and
// the player's own death.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/netmsg/world_calls.h"
#include "globals/globals.h"
#include "tests/netmsg/server_message_fixture.h"

class movement_sounds : public server_messages {
 protected:
  movement_sounds() {
    g.name = "me";
    g.mapname = "main";
    g.me = {0, 0, 0};
    g.facing = 0;
    g.parachute = false;
    // Grass from (0, 0) to (20, 20) at the ground; nothing elsewhere.
    command("mapdata platform:0:20:0:20:0:0:grass");
  }
};

TEST_F(movement_sounds, HeardAtTheMessagesPlaceOnTheOwnMap) {
  struct row {
    std::string message;
    bool parachute;
    std::string sound;  // "" when nothing plays
    vector at = {5, 6, 0};
  };
  const std::vector<row> rows = {
      {"land bob 5 6 0 main", false, "grassland.ogg"},
      {"land bob 5 6 0 main", true, "grassland.ogg"},
      {"fall bob 5 6 0 main", false, "grassfall.ogg"},
      // The own parachute decides, never the moving player's.
      {"fall bob 5 6 0 main", true, "grassland.ogg"},
      {"hardland bob 5 6 0 main", false, "grassfall.ogg"},
      {"hardland bob 5 6 0 main", true, "grassland.ogg"},
      // Nothing underfoot: the bare ending.
      {"land bob 50.5 60 0 main", false, "land.ogg", {50.5, 60, 0}},
      {"hardland bob 50 60 0 main", false, "fall.ogg", {50, 60, 0}},
      // The own name: only a hard landing is heard.
      {"land me 5 6 0 main", false, ""},
      {"fall me 5 6 0 main", false, ""},
      {"jump me 5 6 0 main", false, ""},
      {"hardland me 5 6 0 main", false, "grassfall.ogg"},
      // Another map.
      {"land bob 5 6 0 arena", false, ""},
      {"hardland bob 5 6 0 Main", false, ""},
      {"jump bob 5 6 0 arena", false, ""},
      // Further fields are ignored.
      {"land bob 5 6 0 main extra fields", false, "grassland.ogg"},
  };
  for (const row& r : rows) {
    g.p.destroy_all();
    g.parachute = r.parachute;
    command(r.message);
    if (r.sound.empty()) {
      EXPECT_TRUE(sounds().empty()) << r.message;
      continue;
    }
    ASSERT_EQ(sounds(), std::vector<std::string>{r.sound}) << r.message << " parachute " << r.parachute;
    const pool_item item = g.p.items.front();
    EXPECT_TRUE(item->placed_3d);
    EXPECT_FALSE(item->looping);
    // At the message's coordinates, unrounded; no player record consulted.
    EXPECT_EQ(vector(item->x, item->y, item->z), r.at) << r.message;
  }
  EXPECT_TRUE(speech_.lines().empty());
}

TEST_F(movement_sounds, JumpsDrawEachOfTheFourSounds) {
  std::set<std::string> heard;
  for (int i = 0; i < 200 && heard.size() < 4; ++i) {
    command("jump bob 5 6 0 main");
    for (const auto& name : sounds()) heard.insert(name);
    g.p.destroy_all();
  }
  EXPECT_EQ(heard, (std::set<std::string>{"jump1.ogg", "jump2.ogg", "jump3.ogg", "jump4.ogg"}));
}

TEST_F(movement_sounds, NothingInTheLobby) {
  g.mapname = "lobby";
  for (const char* message : {"jump bob 1 1 0 lobby", "land bob 1 1 0 lobby", "fall bob 1 1 0 lobby",
                              "hardland bob 1 1 0 lobby", "hardland me 1 1 0 lobby"}) {
    command(message);
  }
  EXPECT_TRUE(sounds().empty());
}

TEST_F(movement_sounds, DeathIsSpokenBeforeTheSequence) {
  std::vector<std::string> heard_before;
  world_check.death = [&] { heard_before = speech_.lines(); };
  command("die");
  EXPECT_EQ(heard_before, std::vector<std::string>{"You are dead."});
  world_check = {};
}
