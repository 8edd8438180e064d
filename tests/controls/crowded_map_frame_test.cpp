// The frame on a map a server filled with doors and ambience sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/events.h"
#include "game/world/map_access.h"
#include "globals/globals.h"
#include "tests/controls/controls_fixture.h"
#include "tests/support/frame_cost.h"

namespace {

// 200,000 doors and as many point sources far from the player, who stands
// on a platform beside one door and one source of their own.
std::string crowded_map() {
  std::string text = "platform:0:100:0:100:0:0:grass\n"
                     "door:9:11:9:11:0:0:10:10:0:100:dooropen.ogg:doorclose.ogg\n"
                     "src:12:13:10:11:0:0:rainext.ogg:-10\n";
  for (int i = 0; i < 200'000; ++i) {
    const std::string x = std::to_string(10'000 + (i % 500) * 40), y = std::to_string((i / 500) * 40);
    text += "door:" + x + ":" + x + ":" + y + ":" + y + ":0:0:" + x + ":" + y + ":0:100:dooropen.ogg:doorclose.ogg\n";
    text += "src:" + x + ":" + x + ":" + y + ":" + y + ":0:0:rainhome.ogg:-10\n";
  }
  return text;
}

}  // namespace

// Each frame on such a map costs about what it costs on a map of one door
// and one source: far less than one walk over the doors, which the door
// step took every frame. Through the frame the player still hears the
// source beside them, and the door of their own still carries them.
TEST_F(controls_test, AFrameOnAMapOfManyDoorsAndSourcesCostsWhatAFrameOnASmallOneDoes) {
  with_sounds();
  g.mapready = true;
  g.me = vector(90, 90, 0);  // out of hearing of the source
  // The frame's own work: without the input pump's wait for the next one.
  auto frames = [&] {
    set_event_pacing(false);
    const double s = testsupport::median_seconds([&] {
      g.me.x = g.me.x == 90 ? 91 : 90;  // a step: the sources are looked at again
      frame();
    });
    set_event_pacing(true);
    return s;
  };
  load_map("platform:0:100:0:100:0:0:grass\ndoor:9:11:9:11:0:0:10:10:0:100:dooropen.ogg:doorclose.ogg\n"
           "src:12:13:10:11:0:0:rainext.ogg:-10\n");
  const double small = frames();
  load_map(crowded_map());
  ASSERT_GT(g.doors.size(), 200'000u);
  const double crowded = frames();
  const double walk = testsupport::door_walk_seconds();
  EXPECT_LT((crowded - small) * 10, walk) << "a frame " << crowded * 1e3 << " ms, on the small map "
                                          << small * 1e3 << " ms, one walk over the doors " << walk * 1e3 << " ms";

  sounds();
  g.me = vector(14, 10, 0);  // beside the source
  frame();
  EXPECT_TRUE(reached_world_update());
  EXPECT_EQ(sounds(), std::vector<std::string>{"rainext.ogg"});

  requests();
  g.me = vector(9, 9, 0);  // where the door is used
  hold(SDLK_LSHIFT);
  press({SDLK_RETURN});
  EXPECT_TRUE(g.dmoving);
  after(1);
  after(200);
  EXPECT_FALSE(g.dmoving);
  EXPECT_EQ(g.me, vector(10, 10, 0));
  const std::vector<std::string> heard = requests();
  EXPECT_NE(std::find(heard.begin(), heard.end(), "move_to_a 10 10 0"), heard.end());
}
