// Sounds that server messages place in 3-D are heard from where the player
// stands and the way he faces: the source's place relative to the listener
// is read back from OpenAL, so a listener left at the origin, axes mixed
// up or the facing left out all put the sound somewhere else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sound/oal.h"
#include "globals/globals.h"
#include "tests/netmsg/server_message_fixture.h"

namespace {

// Where OpenAL plays the item's source: x right, y up, -z ahead.
vector heard_at(const pool_item& item) {
  ALfloat x = 0, y = 0, z = 0;
  al.alGetSource3f(item->handle->player.source, AL_POSITION, &x, &y, &z);
  return {x, y, z};
}

class listener_test : public server_messages {
 protected:
  listener_test() {
    g.name = "me";
    g.mapname = "main";
    g.onlinemsg = 1;
    g.parachute = false;
  }
};

}  // namespace

TEST_F(listener_test, ServerSoundsArePlacedForTheListenersPlaceAndFacing) {
  struct row {
    int channel;
    std::string message;
    std::string file;  // "" for a jump: one of its four sounds
  };
  // Every sound starts 3 east, 4 north and 3 above the listener.
  const std::vector<row> rows = {
      {3, "shot 13 24 5 main 100", "shot.ogg"},
      {3, "bigexplode 13 24 5 main 100", "bigexplode.ogg"},
      {0, "jump bob 13 24 5 main", ""},
      {0, "land bob 13 24 5 main", "land.ogg"},
      {0, "fall bob 13 24 5 main", "fall.ogg"},
      {0, "hardland bob 13 24 5 main", "fall.ogg"},
      {0, "online 13 24 5 bob main 48000", "friendcame.ogg"},
      {0, "offline 13 24 5 bob main", "friendwent.ogg"},
  };
  struct facing_case {
    int facing;
    vector heard;  // side (right), up, -ahead
  };
  // Facing north, the sound is 3 to the right and 4 ahead; facing east,
  // 4 to the left and 3 ahead; facing south, 3 to the left and 4 behind.
  const std::vector<facing_case> facings = {{0, {3, 3, -4}}, {90, {-4, 3, -3}}, {180, {-3, 3, 4}}};
  for (const facing_case& f : facings) {
    for (const row& r : rows) {
      g.me = {10, 20, 2};
      g.facing = f.facing;
      g.p.destroy_all();
      receive(r.channel, r.message);
      ASSERT_EQ(sounds().size(), 1u) << r.message;
      if (!r.file.empty()) {
        EXPECT_EQ(sounds().front(), r.file) << r.message;
      }
      const pool_item item = g.p.items.front();
      const std::string what = r.message + ", facing " + std::to_string(f.facing);
      EXPECT_TRUE(item->placed_3d) << what;
      EXPECT_EQ(vector(item->x, item->y, item->z), vector(13, 24, 5)) << what;
      const vector heard = heard_at(item);
      EXPECT_NEAR(heard.x, f.heard.x, 1e-4) << what;
      EXPECT_NEAR(heard.y, f.heard.y, 1e-4) << what;
      EXPECT_NEAR(heard.z, f.heard.z, 1e-4) << what;
    }
  }
}
