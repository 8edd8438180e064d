// Which rain loop fits a place, and the reverb on it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/world/map.h"
#include "game/controls/rain.h"
#include "game/netmsg/match_state.h"
#include "game/netmsg/netloop.h"
#include "game/startup/match_reset.h"
#include "game/world/rain.h"
#include "globals/globals.h"
#include "tests/housekeeping/housekeeping_fixture.h"
#include "tests/housekeeping/openal_objects.h"

namespace {

struct rain_case {
  const char* map;
  bool in_ignore_area;
  const char* listener;  // get_rain_sound
  const char* camera;    // get_rain_sound_camera
};

}  // namespace

TEST(RainLoop, ChoiceByAreaAndMapName) {
  build_globals();
  const std::vector<rain_case> cases = {
      {"massacre_in_the_city", true, "rainhome.ogg", "rainhome.ogg"},
      {"massacre_in_the_city", false, "rainext.ogg", "rainext.ogg"},
      {"lobby", false, "rainhome.ogg", "rainhome.ogg"},
      {"", false, "rainhome.ogg", "rainhome.ogg"},
      {"arena", false, "rainhome.ogg", "rainhome.ogg"},
      {"zombie_match", false, "rainhome.ogg", "rainhome.ogg"},
      {"the_basement_of_zombies", false, "rainhome.ogg", "rainhome.ogg"},
      {"domains", false, "rainext.ogg", "rainext.ogg"},  // "main" inside a word
      {"Zombie", false, "rainhome.ogg", "rainhome.ogg"},  // case counts
      {"zombie_Basement", false, "rainext.ogg", "rainext.ogg"},
      {"capture_the_flag", false, "rainext.ogg", "rainhome.ogg"},
      {"lobby_main", false, "rainext.ogg", "rainext.ogg"},  // only the whole name is the lobby
  };
  for (const rain_case& c : cases) {
    SCOPED_TRACE(c.map);
    g.mapname = c.map;
    int lookups = 0;
    g.get_ignore_ambience_at = [&](double, double, double) {
      ++lookups;
      return c.in_ignore_area;
    };
    EXPECT_EQ(get_rain_sound(), c.listener);
    EXPECT_EQ(get_rain_sound_camera(), c.camera);
    EXPECT_EQ(lookups, 2);
  }
}

// Each member judges its own position, rounded half to even.
TEST(RainLoop, ListenerAndCameraAreJudgedApart) {
  build_globals();
  g.mapname = "massacre_in_the_city";
  g.me = vector(2.5, 3.5, -2.5);
  g.camera = vector(10, 10, 0);
  std::vector<std::vector<double>> asked;
  g.get_ignore_ambience_at = [&](double x, double y, double z) {
    asked.push_back({x, y, z});
    return x == 10;
  };
  EXPECT_EQ(get_rain_sound(), "rainext.ogg");
  EXPECT_EQ(get_rain_sound_camera(), "rainhome.ogg");
  EXPECT_EQ(asked, (std::vector<std::vector<double>>{{2, 4, -2}, {10, 10, 0}}));
}

// The rain loop's reverb goes with the rain, however the rain ends, even
// while the listener stays in the reverb zone: its slot and effect are
// freed and the next rain gets a reverb of its own. A loop replaced
// inside the zone keeps the reverb.
TEST_F(housekeeping_test, TheRainReverbGoesWithTheRain) {
  const int slots = live_slots(), effects = live_effects();
  auto loop = std::make_shared<std::string>("grass.ogg");
  const netmessage rain_message{};
  // In a reverb zone (the match reset puts the map's own lookups back).
  auto rain_with_reverb = [&] {
    g.get_reverb_at = [](double, double, double) { return std::make_shared<const reverb_zone>(); };
    g.get_rain_sound = [loop] { return *loop; };
    rainstart(rain_message);
    EXPECT_EQ(rain_reverb(nullptr), frame_step::end_frame);
    EXPECT_EQ(rain_reverb(nullptr), frame_step::go_on);
    EXPECT_EQ(live_slots(), slots + 1);
    return g.rainslot.value_or(0);
  };
  struct ending {
    const char* how;
    std::function<void()> end;
  };
  const ending endings[] = {
      {"rainstop, then a frame", [&] {
         rainstop(rain_message);
         rain_reverb(nullptr);
       }},
      {"the match reset", [] { reset(); }},
  };
  for (const ending& e : endings) {
    SCOPED_TRACE(e.how);
    rain_with_reverb();
    e.end();
    EXPECT_FALSE(g.rainslot || g.raineffect);
    EXPECT_EQ(live_slots(), slots);
    EXPECT_EQ(live_effects(), effects);
    EXPECT_TRUE(fed_by_a_source(rain_with_reverb()));
    g.rain = false;
    rain_reverb(nullptr);
  }

  rain_with_reverb();
  *loop = "wall.ogg";
  EXPECT_EQ(rain_loop_for_position(nullptr), frame_step::go_on);
  ASSERT_TRUE(g.rainslot);
  EXPECT_TRUE(fed_by_a_source(*g.rainslot));
  reset();
  g.get_rain_sound = nullptr;
}
