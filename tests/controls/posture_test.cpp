// Sitting, standing up, ducking, and the bike's keys.
#include <gtest/gtest.h>

#include "game/game_module.h"
#include "game/world/map_access.h"
#include "globals/globals.h"
#include "tests/controls/controls_fixture.h"

TEST_F(controls_test, SitDownAndStandUp) {
  with_sounds();
  load_map("platform:0:10:0:10:0:0:grass\n");
  g.me = {2, 2, 0};
  hold(SDLK_RALT);
  press({SDLK_z});
  EXPECT_TRUE(g.sitting);
  EXPECT_FALSE(g.standing);
  EXPECT_EQ(sounds(), strings{"grassfall.ogg"});
  press({SDLK_z});
  EXPECT_TRUE(g.standing);
  EXPECT_EQ(sounds(), strings{"sitstart.ogg"});
  press({SDLK_z});  // while standing up: nothing
  clock_.advance(1400);
  frame();
  EXPECT_TRUE(g.sitting);
  clock_.advance(1);
  frame();
  EXPECT_FALSE(g.sitting);
  EXPECT_FALSE(g.standing);
  release(SDLK_RALT);
  EXPECT_EQ(requests(), (strings{"xplay grassfall", "sitstart", "xplay sitstart", "sitstop"}));

  // Control+Z is not a posture key (the Control key fires); dead, unable to
  // move or crouched: no.
  hold(SDLK_LCTRL);
  press({SDLK_z});
  release(SDLK_LCTRL);
  hold(SDLK_LSHIFT);
  for (auto* flag : {&g.died, &g.ducking}) {
    *flag = true;
    press({SDLK_z});
    *flag = false;
  }
  g.can_move = false;
  press({SDLK_z});
  EXPECT_FALSE(g.sitting);
  EXPECT_EQ(requests(), strings{"fire punch"});
}

TEST_F(controls_test, DuckAndUnduck) {
  with_sounds();
  g.walktime = 250;
  hold(SDLK_LALT);
  press({SDLK_x});
  EXPECT_TRUE(g.ducking);
  EXPECT_EQ(g.walktime, 350);
  EXPECT_EQ(sounds(), strings{"duck.ogg"});
  g.walktime = 333;  // whatever it has become
  g.mapname = "lobby";
  g.canduck = 0;
  g.ducking = true;
  g.jumping = true;
  g.jumptimer.restart();  // the world's own jump step is not due in this frame
  press({SDLK_x});  // no Alt+X during a jump; the forced rise still comes
  EXPECT_FALSE(g.ducking);
  EXPECT_EQ(g.walktime, 233);
  EXPECT_EQ(sounds(), strings{"unduck.ogg"});
  g.jumping = false;
  press({SDLK_x});  // ducking forbidden
  EXPECT_FALSE(g.ducking);
  g.canduck = 1;
  g.mapname = "main";
  for (auto* flag : {&g.sitting, &g.inve, &g.falling}) {
    *flag = true;
    press({SDLK_x});
    *flag = false;
  }
  g.watching = "bob";
  press({SDLK_x});
  EXPECT_FALSE(g.ducking);
  // Crouched, Alt+X rises also while spectating.
  g.ducking = true;
  press({SDLK_x});
  EXPECT_FALSE(g.ducking);
  EXPECT_EQ(requests(), (strings{"duck", "unduck", "unduck"}));
}

TEST_F(controls_test, BikeKeys) {
  with_sounds();
  g.inbike = true;
  g.qturn = 1;
  press({SDLK_a});
  EXPECT_EQ(g.facing, 315);
  EXPECT_FALSE(reached_world_update());
  hold(SDLK_LALT);
  press({SDLK_RIGHT});  // 90 degrees, never the quick turn
  EXPECT_EQ(g.facing, 45);
  release(SDLK_LALT);
  g.qturn = 0;
  hold(SDLK_LSHIFT);
  press({SDLK_d});  // Shift: no steering; the fine turn takes it
  EXPECT_EQ(g.facing, 46);
  release(SDLK_LSHIFT);
  EXPECT_EQ(sounds(), (strings{"turn.ogg", "turn.ogg"}));
  EXPECT_EQ(spoken(), (strings{"northwest", "northeast", "46 degrees"}));
  EXPECT_EQ(requests(), (strings{"xplay turn", "facing 315", "xplay turn", "facing 45", "facing 46"}));

  press({SDLK_SPACE});
  EXPECT_FALSE(reached_world_update());
  clock_.advance(2000);
  press({SDLK_SPACE});  // within 2000 ms: no horn, and no jump on a bike
  EXPECT_TRUE(reached_world_update());
  EXPECT_FALSE(g.jumping);
  clock_.advance(1);
  press({SDLK_SPACE});

  hold(SDLK_UP);
  for (int ms : {0, 400, 1, 200, 200}) {
    after(ms);
  }
  hold(SDLK_g);
  clock_.advance(1000);
  frame();
  release(SDLK_UP);
  release(SDLK_g);
  press({SDLK_ESCAPE});
  EXPECT_FALSE(reached_world_update());
  EXPECT_TRUE(g.inbike);  // the server says when the ride is over
  // Between the move requests the held Up arrow walks (layout 1).
  strings heard = requests();
  std::erase_if(heard, [](const std::string& r) { return r.starts_with("move_to_a"); });
  EXPECT_EQ(heard, (strings{"bikehorn", "bikehorn", "bikemove", "bikemove", "bikeexit"}));
  EXPECT_TRUE(spoken().empty());  // no leave question
}
