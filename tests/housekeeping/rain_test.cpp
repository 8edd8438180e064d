// Which rain loop fits a place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/rain.h"
#include "globals/globals.h"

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
