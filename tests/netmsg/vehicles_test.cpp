// Motor vehicles, distant sounds, the parachute and the three name lists,
// through the real dispatch. None of them asks the server anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_module.h"
#include "globals/globals.h"
#include "tests/netmsg/server_message_fixture.h"

namespace {

using strings = std::vector<std::string>;

// Gives every test the same player, standing at the origin of "main". Distant sounds live in
// g.distpool, apart from g.p, so sounds() does not see them and distant_sounds() reads their names
// instead. The destructor empties that pool so that no sound is carried into the next test.
class vehicles_test : public server_messages {
 protected:
  vehicles_test() {
    g.name = "me";
    g.mapname = "main";
    g.me = {0, 0, 0};
    g.facing = 0;
  }
  ~vehicles_test() override { g.distpool.destroy_all(); }
  static strings distant_sounds() {
    strings names;
    for (const auto& item : g.distpool.items) names.push_back(item->filename);
    return names;
  }
};

}  // namespace

TEST_F(vehicles_test, EnteringAndLeavingAVehicle) {
  g.inve = false;
  g.usesub = 0;
  g.walktime = 250;
  command("motorspawn");
  EXPECT_TRUE(g.inve);
  EXPECT_EQ(g.usesub, 1);
  // Entering brings the walking time from 250 down to 25 and switches the layout to 1. The values
  // from before are kept in g.oldwalktime and g.oldusesub.
  EXPECT_EQ(g.walktime, 25);
  // A second one inside changes nothing: the saved values stay those from
  // before the first.
  command("motorspawn");
  // Saving again on the second message would have stored 1 and 25, the values of the vehicle
  // itself, and the player's own would be lost.
  EXPECT_EQ(g.oldusesub, 0);
  EXPECT_EQ(g.oldwalktime, 250);
  g.wind.volume = -10;
  g.flash.volume = -5;
  command("motorunspawn");
  EXPECT_FALSE(g.inve);
  EXPECT_EQ(g.usesub, 0);
  // Leaving puts both sounds at -100, the bottom of the volume scale.
  EXPECT_FLOAT_EQ(float(g.wind.volume), -100);
  EXPECT_FLOAT_EQ(float(g.flash.volume), -100);
  // Leaving again while outside: the saved layout, and silence, once more.
  g.usesub = 1;
  g.wind.volume = -10;
  command("motorunspawn");
  EXPECT_FALSE(g.inve);
  EXPECT_EQ(g.usesub, 0);
  EXPECT_FLOAT_EQ(float(g.wind.volume), -100);
  EXPECT_TRUE(requests().empty());
  EXPECT_TRUE(speech_.lines().empty());
}

TEST_F(vehicles_test, DistantSoundsOnTheOwnMap) {
  struct row {
    std::string message;
    std::string file;  // "" when nothing plays
    float pitch;
    std::string spoken;  // "" when nothing is said
  };
  const std::vector<row> rows = {
      {"distsound shot 10 20 0 main", "shot.ogg", 100, ""},
      {"distsound bigexplode 10.5 -20 3 main extra", "bigexplode.ogg", 100, ""},
      {"distpitchsound shot 10 20 0 main 150", "shot.ogg", 150, ""},
      // Another map (letter case counts): nothing.
      {"distsound shot 10 20 0 arena", "", 0, ""},
      {"distsound shot 10 20 0 Main", "", 0, ""},
      {"distpitchsound shot 10 20 0 arena 150", "", 0, ""},
      // A pitch that is no whole number: nothing played, nothing said.
      {"distpitchsound shot 10 20 0 main fast", "", 0, ""},
      {"distpitchsound shot 10 20 0 main 1.5", "", 0, ""},
      // Too short for its row: spoken whole.
      {"distsound shot 10 20 0", "", 0, "distsound shot 10 20 0"},
      {"distpitchsound shot 10 20 0 main", "", 0, "distpitchsound shot 10 20 0 main"},
  };
  for (const row& r : rows) {
    // Pool and log are emptied for each row, so whatever is found afterwards came from this
    // message alone.
    g.distpool.destroy_all();
    speech_.clear();
    command(r.message);
    EXPECT_TRUE(sounds().empty()) << r.message;  // never through the main pool
    if (r.spoken.empty()) {
      EXPECT_TRUE(speech_.lines().empty()) << r.message;
    } else {
      EXPECT_TRUE(speech_.wait_for(r.spoken)) << r.message;
    }
    // A row without a file is done once the pool is seen to be empty; the checks below need a
    // sound to look at.
    if (r.file.empty()) {
      EXPECT_TRUE(distant_sounds().empty()) << r.message;
      continue;
    }
    ASSERT_EQ(distant_sounds(), strings{r.file}) << r.message;
    const pool_item item = g.distpool.items.front();
    EXPECT_TRUE(item->placed_3d) << r.message;
    EXPECT_TRUE(item->distant) << r.message;
    EXPECT_FALSE(item->looping) << r.message;
    // 100 is the normal pitch, which "distsound" uses; "distpitchsound" takes the number after the
    // map name, 150 in its playing row.
    EXPECT_FLOAT_EQ(float(item->handle->pitch), r.pitch) << r.message;
  }
  // Played once more for its position: the fraction in 10.5 and the negative y have to reach the
  // sound unchanged.
  command("distsound bigexplode 10.5 -20 3 main");
  ASSERT_EQ(g.distpool.items.size(), 1u);
  const pool_item item = g.distpool.items.front();
  EXPECT_EQ(vector(item->x, item->y, item->z), vector(10.5, -20, 3));
  EXPECT_TRUE(requests().empty());
}

TEST_F(vehicles_test, ParachuteOpensAndCloses) {
  g.parachute = false;
  g.falltime = 90;
  g.parachutesoundpositife = false;
  // Pushed far ahead, so that the check for less than 50000 below passes only if opening the
  // parachute restarts the timer.
  g.parachutesoundtimer.force(100000);
  command("parachute_start");
  EXPECT_TRUE(g.parachute);
  // The fall time goes from 90 to 150 while the parachute is open, and closing it brings 90 back.
  EXPECT_EQ(g.falltime, 150);
  EXPECT_TRUE(g.parachutesoundpositife);
  EXPECT_LT(g.parachutesoundtimer.elapsed(), 50000);
  // This copy keeps the sound reachable after the stop message clears gm.parachute_sound, so the
  // test can still ask the pool whether it plays.
  const pool_item loop = gm.parachute_sound;
  ASSERT_TRUE(loop);
  EXPECT_EQ(loop->filename, "parachuteloop.ogg");
  EXPECT_TRUE(loop->looping);
  EXPECT_TRUE(g.p.sound_is_playing(loop));

  command("parachute_stop");
  EXPECT_FALSE(g.parachute);
  EXPECT_EQ(g.falltime, 90);
  EXPECT_FALSE(gm.parachute_sound);
  EXPECT_FALSE(g.p.sound_is_playing(loop));
  EXPECT_TRUE(sounds().empty());
  // Closed again without a sound held: nothing breaks.
  command("parachute_stop");
  EXPECT_FALSE(g.parachute);
  EXPECT_EQ(g.falltime, 90);
  EXPECT_TRUE(requests().empty());
}

TEST_F(vehicles_test, TheThreeListsAreReplacedWhole) {
  g.weapons = {"dummy", "axe"};
  g.w = 1;
  gm.guns = {"shotgun"};
  g.nomudtiles = {"sand"};
  struct row {
    std::string message;
    strings weapons, guns, nomudtiles;
    int w;
    std::string spoken;
  };
  const std::vector<row> rows = {
      // Too short: nothing changes, the keyword is spoken.
      {"weaponlist", {"dummy", "axe"}, {"shotgun"}, {"sand"}, 1, "weaponlist"},
      {"gunlist", {"dummy", "axe"}, {"shotgun"}, {"sand"}, 1, "gunlist"},
      {"nomudtileslist", {"dummy", "axe"}, {"shotgun"}, {"sand"}, 1, "nomudtileslist"},
      {"weaponlist knife pistol", {"knife", "pistol"}, {"shotgun"}, {"sand"}, 0, ""},
      {"gunlist pistol rifle", {"knife", "pistol"}, {"pistol", "rifle"}, {"sand"}, 0, ""},
      {"nomudtileslist stone  concrete", {"knife", "pistol"}, {"pistol", "rifle"}, {"stone", "", "concrete"}, 0, ""},
  };
  // The rows share the globals, so each one expects the lists left by the rows before it. Names
  // are split at every single blank, so "stone  concrete" gives three entries with an empty one in
  // the middle.
  for (const row& r : rows) {
    speech_.clear();
    command(r.message);
    EXPECT_EQ(g.weapons, r.weapons) << r.message;
    EXPECT_EQ(g.w, r.w) << r.message;
    EXPECT_EQ(gm.guns, r.guns) << r.message;
    EXPECT_EQ(g.nomudtiles, r.nomudtiles) << r.message;
    if (r.spoken.empty()) {
      EXPECT_TRUE(speech_.lines().empty()) << r.message;
    } else {
      EXPECT_TRUE(speech_.wait_for(r.spoken)) << r.message;
    }
  }
  EXPECT_TRUE(requests().empty());
}
