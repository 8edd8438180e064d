// What the player hears around a death: the map's ambience falls silent
// while the dying sounds play, the wait runs and the menu asks, comes back
// (the same loops, resumed) once the choice is sent, and both sound pools
// hear from the player's place and facing again, wherever their listeners
// stood before.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/sound/oal.h"
#include "engine/sound/theta.h"
#include "game/game_module.h"
#include "game/world/death.h"
#include "game/world/map_access.h"
#include "game/world/positions.h"
#include "game/world/sources.h"
#include "globals/globals.h"
#include "tests/housekeeping/housekeeping_fixture.h"

namespace {

// Where OpenAL plays the item's source: x right, y up, -z ahead.
vector heard_at(const pool_item& item) {
  ALfloat x = 0, y = 0, z = 0;
  al.alGetSource3f(item->handle->player.source, AL_POSITION, &x, &y, &z);
  return {x, y, z};
}

std::vector<pool_item> named(const std::vector<std::string>& names) {
  std::vector<pool_item> out;
  for (const pool_item& item : g.p.items)
    for (const std::string& name : names)
      if (item->filename == name) out.push_back(item);
  return out;
}

bool any_playing(const std::vector<pool_item>& items) {
  for (const pool_item& item : items)
    if (g.p.sound_is_playing(item)) return true;
  return false;
}

bool all_playing(const std::vector<pool_item>& items) {
  for (const pool_item& item : items)
    if (!g.p.sound_is_playing(item)) return false;
  return !items.empty();
}

}  // namespace

TEST_F(housekeeping_test, AmbienceIsSilentThroughDeathAndTheListenersComeBackToThePlayer) {
  // An ambience over the whole square and a point source by the player.
  load_map(
      "platform:0:40:0:40:0:0:grass\n"
      "amb:0:40:0:40:0:5:misc53.ogg:0\n"
      "src:12:12:10:10:0:0:door1.ogg:0\n");
  g.facing = 90;
  g.me = vector(11, 10, 0);
  sourcecheckloop();  // a move: the sources are looked at whatever their timer says
  g.me = vector(10, 10, 0);
  sourcecheckloop();
  const std::vector<pool_item> ambience = named({"misc53.ogg", "door1.ogg"});
  ASSERT_EQ(ambience.size(), 2u);
  ASSERT_TRUE(all_playing(ambience));
  positions();  // the listeners on the player, and nothing left to follow

  // A loop in each pool 3 east and 4 north of the player; their listeners
  // then stand elsewhere and turned, as the look-around camera leaves them.
  const pool_item near_probe = g.p.play_3d("wall.ogg", 30, 30, 0, 13, 14, 0, calculate_theta(200), true);
  const pool_item far_probe = g.distpool.play_3d("wall.ogg", 30, 30, 0, 13, 14, 0, calculate_theta(200), true);
  ASSERT_TRUE(g.p.sound_is_playing(near_probe));
  ASSERT_TRUE(g.distpool.sound_is_playing(far_probe));

  gm.m.reset(true);
  new_sounds();
  sent();
  int frames = 0;
  bool pushed = false, dying_heard = false, ambience_heard = false, ambience_unpaused = false;
  g.netloop = [&](bool, bool) {
    if (++frames > 10000) throw std::runtime_error("the death sequence does not end");
    dying_heard = dying_heard || all_playing(named({"misc331.ogg", "misc333.ogg", "misc334.ogg"}));
    ambience_heard = ambience_heard || any_playing(ambience);
    for (const pool_item& item : ambience) ambience_unpaused = ambience_unpaused || !item->paused;
    const bool menu_open = gm.m.items.size() == 2 && gm.m.items[1].name == "lobby";
    if (!menu_open) {
      clock_.advance(500);
    } else if (!pushed) {
      testsupport::push_key(SDLK_RETURN);  // watch the match
      pushed = true;
    }
  };
  death();

  EXPECT_TRUE(dying_heard);
  EXPECT_FALSE(ambience_heard) << "the ambience played on while the player was dead";
  EXPECT_FALSE(ambience_unpaused);
  EXPECT_EQ(sent(), (std::vector<std::string>{"R regenerate", "R aim 0"}));
  // The same loops go on; none is started afresh.
  EXPECT_TRUE(all_playing(ambience)) << "the ambience stays silent after the choice";
  EXPECT_EQ(named({"misc53.ogg", "door1.ogg"}), ambience);

  // Facing east, a sound 3 east and 4 north is 3 ahead and 4 to the left.
  for (const pool_item& probe : {near_probe, far_probe}) {
    SCOPED_TRACE(probe == near_probe ? "main pool" : "distant pool");
    const vector heard = heard_at(probe);
    EXPECT_NEAR(heard.x, -4, 1e-4);
    EXPECT_NEAR(heard.y, 0, 1e-4);
    EXPECT_NEAR(heard.z, -3, 1e-4);
  }
}
