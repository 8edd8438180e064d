// A frame in which the player did nothing leaves out the handlers that act
// only on input: each of them, in such a frame, must find nothing to do
// whatever the state of the match, and what is timed still runs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/input/events.h"
#include "game/controls/kalvoraloop.h"
#include "globals/globals.h"
#include "tests/controls/controls_fixture.h"

namespace {

// States of the match in which handlers that are not input-only would act
// in a frame without input (an unduck, the wall let go, the aim levelled,
// the camera brought back), and states that open other branches of the
// input-only ones (a bike, quick turns and arrows, a builder with guns).
const struct quiet_case {
  const char* what;
  std::function<void()> set;
} quiet_cases[] = {
    {"on foot, as the fixture leaves it", [] {}},
    {"in a bike, arrows, quick turns", [] {
       g.inbike = true;
       g.usesub = 0;
       g.qturn = 1;
     }},
    {"in a jump, holding a wall, ducking where ducking is refused", [] {
       g.jumping = true;
       g.holding_wall = true;
       g.ducking = true;
       g.canduck = 0;
     }},
    {"aimed up, the aim to level again, an admin with guns and reply text", [] {
       g.aim = 5;
       g.stopaim = 1;
       g.admin = true;
       g.builder = true;
       g.reply = "friend";
       g.weapons = {"punch", "rifle"};
       g.weapons2 = {"feet", "pistol"};
       g.w2 = 1;
       g.weaponauto = true;
       g.weaponauto2 = true;
       g.camera = vector(40, 40, 0);
     }},
};

}  // namespace

TEST_F(controls_test, InputOnlyHandlersFindNothingInAQuietFrame) {
  ASSERT_FALSE(input_only_frame_handlers().empty());
  for (const auto& c : quiet_cases) {
    SCOPED_TRACE(c.what);
    c.set();
    process_events();  // nothing queued, nothing held
    ASSERT_TRUE(input_quiet());
    requests();
    spoken();
    const auto closure = std::make_shared<frame_closure>();
    const int facing = g.facing, aim = g.aim, walktime = g.walktime;
    const bool ducking = g.ducking, sitting = g.sitting, holding = g.holding_wall;
    for (std::size_t i = 0; i < input_only_frame_handlers().size(); ++i) {
      SCOPED_TRACE("input-only handler " + std::to_string(i));
      EXPECT_EQ(input_only_frame_handlers()[i](closure), frame_step::go_on);
    }
    EXPECT_EQ(requests(), strings{});
    EXPECT_EQ(spoken(), strings{});
    EXPECT_EQ(g.facing, facing);
    EXPECT_EQ(g.aim, aim);
    EXPECT_EQ(g.walktime, walktime);
    EXPECT_EQ(g.ducking, ducking);
    EXPECT_EQ(g.sitting, sitting);
    EXPECT_EQ(g.holding_wall, holding);
  }
}

// Through the frame loop: quiet frames still run what is timed (a refusal
// to leave runs out), and the first key after them is answered in its
// frame; a key held keeps the frame from being quiet.
TEST_F(controls_test, QuietFramesKeepTheTimedStepsAndTheKeys) {
  g.cannotexit = true;
  g.cannotexittime = 500;
  g.cannotexittimer.restart();
  for (int i = 0; i < 3; ++i) after(100);
  EXPECT_TRUE(g.cannotexit);
  after(300);
  EXPECT_TRUE(input_quiet());
  EXPECT_FALSE(g.cannotexit);
  EXPECT_TRUE(reached_world_update());

  press({SDLK_h});
  EXPECT_EQ(requests(), strings{"healthcheck"});

  hold(SDLK_LSHIFT);
  frame();
  frame();  // no event in this one, Shift still held
  EXPECT_FALSE(input_quiet());
  release(SDLK_LSHIFT);
  frame();
  frame();
  EXPECT_TRUE(input_quiet());
}
