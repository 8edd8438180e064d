// The team roster's letter keys in a player's own language.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/menus/team_roster.h"
#include "globals/globals.h"
#include "tests/menus/menus_fixture.h"

using namespace menutest;

// A letter finds the entry whose translation begins with it, not the entry
// as the server wrote it; the entry is still spoken as written.
TEST_F(menus_test, TeamRosterLettersFollowTheTranslatedEntries) {
  g.lngdata = "carl the quick=Karl der Schnelle\nanna, the tank=Tanja\nbob=Robert\n";
  g.matchteam = "red";
  g.watching.clear();
  g.lastteam.clear();
  const std::vector<std::pair<SDL_Keycode, std::string>> steps = {
      {SDLK_k, "carl the quick"},
      {SDLK_c, ""},  // the untranslated entry's letter finds nothing
      {SDLK_t, "anna, the tank"},
      {SDLK_a, ""},
      {SDLK_RIGHT, "You selected blue team, it has 1 members."},
      {SDLK_r, "bob"},
      {SDLK_b, ""},
  };
  // A frame's keys are read in the next frame; the action of the frame
  // after that takes what they made the roster say.
  std::vector<std::string> heard;
  auto take_what_was_said = [&] {
    std::string said;
    for (const std::string& line : speech_.lines()) said += (said.empty() ? "" : " | ") + line;
    heard.push_back(said);
    speech_.clear();
  };
  std::vector<frame> frames;
  for (const auto& step : steps) {
    frames.push_back(act([&, first = frames.empty()] { first ? speech_.clear() : take_what_was_said(); }));
    frames.back().keys = {step.first};
    frames.push_back(idle());
  }
  frames.push_back(act(take_what_was_said));
  frames.push_back(keys({SDLK_ESCAPE}));
  script(frames);
  matchteammenu("red:anna, the tank\nred:carl the quick\nblue:bob\n");
  ASSERT_EQ(heard.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(heard[i], steps[i].second) << "key " << i;
}
