// While spectating, Left and Right ask to watch the previous or next
// watchable player of the list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/world/player.h"
#include "globals/globals.h"
#include "tests/game_keys/keys_fixture.h"

namespace {

using strings = std::vector<std::string>;

// A player as a table row gives him. Leaving out the last value makes him a stranger, which
// matters in the helicopter rows.
struct someone {
  const char* name;
  const char* map;
  bool friend_of_me = false;
};

// Replaces the whole list, so no player survives from an earlier row. The order given here is the
// order in which Left and Right walk.
void set_players(std::initializer_list<someone> list) {
  g.players.clear();
  for (const someone& s : list) {
    auto p = std::make_shared<player>(0, 0, 0, s.map, s.name, 48000);
    // The friendship is entered in the other player's list, under the name the test gives to
    // g.name. That name stands second, so a check of the first entry alone would not find it.
    if (s.friend_of_me) p->friendlist = {"zed", "me"};
    g.players.push_back(p);
  }
}

}  // namespace

TEST_F(keys_test, SpectatingWalksThePlayerList) {
  connect();
  // Must equal the name in the friend lists and in the rows that place the spectator himself among
  // the players.
  g.name = "me";
  // With A, B, C, D on one map and C watched, Left asks for B and Right for D. On the helicopter
  // with B no friend, Left from C skips B and asks for A. When C himself is on the partner map,
  // either key asks for C again, even with a friend next to him.
  const struct {
    const char* what;
    const char* mapname;
    std::initializer_list<someone> players;
    // An empty name means that nobody is being watched, and then the arrow asks for nobody.
    const char* watched;
    SDL_Keycode key;
    strings requests;
  } cases[] = {
      {"previous",
       "main",
       {{"A", "main"}, {"B", "main"}, {"C", "main"}, {"D", "main"}},
       "C",
       SDLK_LEFT,
       {"matchwatch B"}},
      {"next", "main", {{"A", "main"}, {"B", "main"}, {"C", "main"}, {"D", "main"}}, "C", SDLK_RIGHT, {"matchwatch D"}},
      {"nothing before the first", "main", {{"A", "main"}, {"B", "main"}}, "A", SDLK_LEFT, {}},
      {"nothing after the last", "main", {{"A", "main"}, {"B", "main"}}, "B", SDLK_RIGHT, {}},
      {"other maps passed over",
       "main",
       {{"A", "main"}, {"B", "desert"}, {"C", "main"}},
       "C",
       SDLK_LEFT,
       {"matchwatch A"}},
      {"the spectator himself passed over", "main", {{"me", "main"}, {"C", "main"}}, "C", SDLK_LEFT, {}},
      {"watched player gone", "main", {{"A", "main"}}, "C", SDLK_LEFT, {}},
      {"not spectating", "main", {{"A", "main"}, {"B", "main"}}, "", SDLK_LEFT, {}},
      {"helicopter: only friends",
       "helicopter",
       {{"A", "helicopter", true}, {"B", "helicopter"}, {"C", "helicopter", true}},
       "C",
       SDLK_LEFT,
       {"matchwatch A"}},
      {"helicopter: a friend on the partner map",
       "helicopter",
       {{"C", "helicopter", true}, {"D", "massacre_in_the_city", true}},
       "C",
       SDLK_RIGHT,
       {"matchwatch D"}},
      {"watched on the partner map is asked again (left)",
       "helicopter",
       {{"A", "helicopter", true}, {"C", "massacre_in_the_city", true}},
       "C",
       SDLK_LEFT,
       {"matchwatch C"}},
      {"watched on the partner map is asked again (right)",
       "massacre_in_the_city",
       {{"C", "helicopter", true}, {"D", "massacre_in_the_city", true}},
       "C",
       SDLK_RIGHT,
       {"matchwatch C"}},
      // The own name on the partner map: passed over going left, asked for
      // going right.
      {"own name on the partner map passed over (left)",
       "helicopter",
       {{"me", "massacre_in_the_city", true}, {"C", "helicopter", true}},
       "C",
       SDLK_LEFT,
       {}},
      {"own name on the partner map asked for (right)",
       "massacre_in_the_city",
       {{"C", "massacre_in_the_city", true}, {"me", "helicopter", true}},
       "C",
       SDLK_RIGHT,
       {"matchwatch me"}},
  };
  for (const auto& c : cases) {
    // Each row sets the map, the players and the watched name afresh, so the rows do not depend on
    // their order.
    g.mapname = c.mapname;
    set_players(c.players);
    g.watching = c.watched;
    press(c.key);
    EXPECT_EQ(requests_so_far(), c.requests) << c.what;
  }
}
