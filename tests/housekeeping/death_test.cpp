// The player's death: the wait with the world running, the choice and the
// requests.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/timer/timer.h"
#include "game/game_module.h"
#include "game/netmsg/movement_sounds.h"
#include "game/netmsg/netloop.h"
#include "game/world/death.h"
#include "globals/globals.h"
#include "tests/housekeeping/housekeeping_fixture.h"

using testsupport::push_key;

namespace {

struct death_case {
  const char* what;
  std::vector<SDL_Keycode> keys;
  std::string spoken;
  std::string request;
};

// A frame count no death needs: a test that gets there fails instead of
// waiting for ever.
void count_frame(int& frames) {
  if (++frames > 10000) throw std::runtime_error("the death sequence does not end");
}

bool death_menu_open() {
  return gm.m.items.size() == 2 && gm.m.items[0].name == "watch" && gm.m.items[1].name == "lobby";
}

}  // namespace

TEST_F(housekeeping_test, DeathWaitsThenAsks) {
  const std::vector<death_case> cases = {
      {"watch", {SDLK_RETURN}, "Watching the match", "regenerate"},
      {"lobby", {SDLK_DOWN, SDLK_RETURN}, "Respawning", "regenerate2"},
      {"escape does nothing", {SDLK_ESCAPE, SDLK_RETURN}, "Watching the match", "regenerate"},
  };
  for (const death_case& c : cases) {
    SCOPED_TRACE(c.what);
    g.cannotexit = true;
    g.aim = 3;
    gm.m.reset(true);
    new_sounds();
    sent();
    speech_.clear();
    int frames_waiting = 0, frames = 0;
    std::size_t next_key = 0;
    std::int64_t first_menu_frame_at = -1;
    g.netloop = [&](bool, bool) {
      count_frame(frames);
      if (!death_menu_open()) {
        // Enter pressed while the death is heard is taken then: it does
        // not answer the menu that follows.
        if (++frames_waiting == 1) push_key(SDLK_RETURN);
        clock_.advance(500);
        return;
      }
      if (first_menu_frame_at < 0) first_menu_frame_at = g.loldietimer.elapsed();
      // One key a frame: Escape gets a frame of its own to be answered in.
      if (next_key < c.keys.size()) push_key(c.keys[next_key++]);
    };
    death();
    EXPECT_FALSE(g.cannotexit);
    EXPECT_EQ(g.aim, 0);
    EXPECT_EQ(frames_waiting, 7);  // 3500 ms in steps of 500: the 7th reads 3500
    EXPECT_GE(first_menu_frame_at, 3500);
    // Each dying sound is heard once: none of them loops on.
    const auto sounds = new_sounds();
    ASSERT_GE(sounds.size(), 3u);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < 3; ++i) {
      names.push_back(sounds[i].name);
      EXPECT_FALSE(sounds[i].looping) << sounds[i].name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"misc331.ogg", "misc333.ogg", "misc334.ogg"}));
    EXPECT_EQ(sent(), (std::vector<std::string>{"R " + c.request, "R aim 0"}));
    const auto spoken = speech_.lines();
    ASSERT_FALSE(spoken.empty());
    EXPECT_EQ(spoken.back(), c.spoken);
  }
}

// A "die" while the first is being answered is heard (the dying sounds
// again) and starts the wait again, but opens no second menu: the one
// choice answers both, and one request goes out.
TEST_F(housekeeping_test, OneDeathMenuAtATime) {
  const netmessage die{0, "die", {"die"}};
  int calls = 0;
  bool pushed = false;
  timer since_second_die;
  std::int64_t waited_after_second_die = -1;
  std::vector<std::string> second_death_sounds, third_death_sounds;
  gm.m.reset(true);
  g.netloop = [&](bool, bool) {
    count_frame(calls);
    if (calls == 2) {
      new_sounds();  // those of the first death
      die_message(die);
      second_death_sounds = new_sound_names();
      since_second_die.restart();
    }
    if (!death_menu_open()) {
      clock_.advance(500);
      return;
    }
    if (waited_after_second_die < 0) waited_after_second_die = since_second_die.elapsed();
    if (calls == 20) {
      new_sounds();
      die_message(die);  // while the menu asks
      third_death_sounds = new_sound_names();
    }
    if (calls > 20 && !pushed) {
      push_key(SDLK_RETURN);
      pushed = true;
    }
  };
  sent();
  die_message(die);
  const std::vector<std::string> dying = {"misc331.ogg", "misc333.ogg", "misc334.ogg"};
  EXPECT_EQ(second_death_sounds, dying);
  EXPECT_EQ(third_death_sounds, dying);
  EXPECT_GE(waited_after_second_die, 3500);
  EXPECT_EQ(sent(), (std::vector<std::string>{"R regenerate", "R aim 0"}));
}
