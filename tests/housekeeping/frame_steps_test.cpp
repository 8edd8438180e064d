// What one pass of the world's housekeeping makes of a step and of the
// moving sounds of other maps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world/moving_sound.h"
#include "game/game_module.h"
#include "game/world/mainloop.h"
#include "game/world/map_access.h"
#include "game/world/moving_sounds.h"
#include "game/world/positions.h"
#include "globals/globals.h"
#include "tests/housekeeping/housekeeping_fixture.h"

namespace {

class frame_steps_test : public housekeeping_test {
 protected:
  frame_steps_test() {
    g.netloop = [](bool, bool) {};
    g.sonar = 0;
    g.watching.clear();
    g.holding_wall = g.inve = g.jumping = g.falling = false;
  }
};

}  // namespace

// Grass with a hole of one tile's width across it at y 21. A step is what
// the walking key does to the position before the frame's housekeeping
// runs; the fall check of that very pass tests the tile stepped onto.
TEST_F(frame_steps_test, AStepFallsWhereItEnds) {
  load_map("platform:0:20:0:20:0:0:grass\nplatform:0:20:22:40:0:0:grass");
  g.mapready = true;
  struct row {
    const char* what;
    vector from, to;
    std::vector<std::string> sent;
    std::vector<std::string> played;
  };
  const std::vector<row> rows = {
      {"firm to firm", {10, 19, 0}, {10, 20, 0}, {}, {}},
      {"firm into the hole", {10, 20, 0}, {10, 21, 0}, {"R fall"}, {"fall.ogg"}},
      {"along the edge", {10, 20, 0}, {11, 20, 0}, {}, {}},
      {"from beyond the hole onto firm ground", {10, 23, 0}, {10, 22, 0}, {}, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    g.falling = false;
    g.me = r.from;
    clock_.advance(10);
    mainloop();
    ASSERT_FALSE(g.falling);
    sent();
    new_sound_names();
    g.me = r.to;
    clock_.advance(10);
    mainloop();
    EXPECT_EQ(sent(), r.sent);
    EXPECT_EQ(new_sound_names(), r.played);
    // Standing on, nothing more starts: a fall under way goes on, and firm
    // ground stays firm.
    for (int i = 0; i < 3; ++i) {
      clock_.advance(10);
      mainloop();
    }
    EXPECT_EQ(g.falling, !r.sent.empty());
    for (const std::string& request : sent()) EXPECT_NE(request, "R fall");
  }
  g.falling = false;
}

// A moving sound the server announces for another map waits there through
// the once-a-second cleanup and starts once the player reaches its map;
// one of another map that already played is dropped.
TEST_F(frame_steps_test, MovingSoundsOfAnotherMapWaitForIt) {
  g.mapname = "arena";
  createmsound("car", "misc53", 5, 5, 0, "desert", 0);
  ASSERT_EQ(g.msounds.size(), 1u);
  EXPECT_FALSE(g.msounds[0]->loopint);
  gm.msoundtimer.restart();
  clock_.advance(1001);
  mainloop();
  ASSERT_EQ(g.msounds.size(), 1u);

  g.mapname = "desert";
  new_sound_names();
  msoundloop();
  EXPECT_EQ(new_sound_names(), std::vector<std::string>{"misc53.ogg"});
  ASSERT_TRUE(g.msounds[0]->loopint);
  const pool_item loop = g.msounds[0]->loopint;
  EXPECT_TRUE(g.p.sound_is_playing(loop));

  g.mapname = "arena";
  clock_.advance(1001);
  mainloop();
  EXPECT_TRUE(g.msounds.empty());
  EXPECT_FALSE(g.p.sound_is_playing(loop));
}

// Between the login and the map's arrival the player stands on no map at
// all (the match reset cleared it): the frame's zone check there tells
// nothing, and the arriving map's zone is the first thing said, whether a
// zone was found in an earlier match or none ever was. Walking out of every
// zone of a map in place is still said.
TEST_F(frame_steps_test, NoZoneIsSaidBeforeTheMapArrives) {
  const char* const arriving = "platform:0:20:0:20:0:0:grass\nzone:0:20:8:14:0:10:the meadow\n";
  for (const char* before : {"Unknown area", "the meadow"}) {
    SCOPED_TRACE(before);
    clear_map();
    g.mapready = false;
    g.currentloc = before;
    g.old_x = g.old_y = g.old_z = -1;
    g.me = vector(10, 10, 0);  // where the login puts the player
    speech_.clear();
    clock_.advance(10);
    mainloop();
    EXPECT_EQ(speech_.lines(), std::vector<std::string>{});
    load_map(arriving);
    g.mapready = true;
    checkloc();  // as the map's "welcome" runs it
    EXPECT_EQ(speech_.lines(), std::vector<std::string>{"the meadow"});
    speech_.clear();
    g.me = vector(10, 16, 0);
    clock_.advance(10);
    mainloop();
    EXPECT_EQ(speech_.lines(), std::vector<std::string>{"unknown area"});
  }
}
