// The frame while the server holds many moving sounds that cannot play.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/events.h"
#include "engine/world/moving_sound.h"
#include "game/netmsg/netloop.h"
#include "globals/globals.h"
#include "tests/controls/controls_fixture.h"
#include "tests/support/frame_cost.h"

namespace {

// One channel-0 message from the server through the real dispatch.
void waiting_msound_message(const std::string& text) {
  g.e = network_event{event_receive, 0, 0, text};
  netloop(false, false);
}

// The median seconds of the least a step that looks at every moving sound
// does: take each in hand.
double moving_sound_walk_seconds() {
  volatile double seen = 0;
  return testsupport::median_seconds([&] {
    double sum = 0;
    for (std::size_t i = 0; i < g.msounds.size(); ++i) {
      const std::shared_ptr<moving_sound> m = g.msounds[i];
      sum += m->x;
    }
    seen = sum;
  });
}

}  // namespace

// 50,000 moving sounds of names the pack lacks wait on the player's map:
// a frame costs about what it costs without them, far less than one walk
// over them, which the frame took every time. A sound of another map still
// starts through the frame once the player reaches that map.
TEST_F(controls_test, AFrameAmongManyWaitingMovingSoundsCostsWhatAFrameWithoutThemDoes) {
  with_sounds();
  g.mapready = true;
  auto frames = [&] {
    set_event_pacing(false);
    const double s = testsupport::median_seconds([&] { frame(); });
    set_event_pacing(true);
    return s;
  };
  const double none = frames();
  for (int i = 0; i < 50'000; ++i)
    waiting_msound_message("createmsound ghost" + std::to_string(i) + " nosuchsound" + std::to_string(i % 10) +
                           " 1 1 0 " + g.mapname + " 0");
  ASSERT_EQ(g.msounds.size(), 50'000u);
  const double crowded = frames();
  const double walk = moving_sound_walk_seconds();
  EXPECT_LT((crowded - none) * 10, walk) << "a frame " << crowded * 1e3 << " ms, without the sounds "
                                         << none * 1e3 << " ms, one walk over the sounds " << walk * 1e3 << " ms";

  sounds();
  waiting_msound_message("createmsound car beep 5 5 0 desert 0");
  frame();
  EXPECT_TRUE(sounds().empty());
  g.mapname = "desert";
  frame();
  EXPECT_EQ(sounds(), std::vector<std::string>{"beep.ogg"});
}

// A sound that started when the player reached its map is no longer among
// the waiting ones: coming back to that map before it is cleaned up does
// not count it out of them a second time, so a sound of a third map still
// waits and plays there.
TEST_F(controls_test, ASoundThatStartedOnItsMapIsNotCountedOutOfTheWaitingOnesAgain) {
  with_sounds();
  g.mapready = true;
  waiting_msound_message("createmsound car beep 5 5 0 desert 0");
  frame();
  g.mapname = "desert";
  frame();
  ASSERT_EQ(sounds(), std::vector<std::string>{"beep.ogg"});
  for (const char* map : {"main", "desert"}) {
    g.mapname = map;
    frame();
  }
  waiting_msound_message("createmsound horn beep 7 7 0 forest 0");
  frame();
  EXPECT_EQ(g.msounds.size(), 2u) << "the sound of the forest was refused";
  g.mapname = "forest";
  frame();
  EXPECT_EQ(sounds(), std::vector<std::string>{"beep.ogg"});
}
