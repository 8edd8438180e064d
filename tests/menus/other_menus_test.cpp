// The yes/no question, the zone tracking menu and the team roster.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/speech/miscellaneous.h"
#include "game/game_module.h"
#include "game/menus/team_roster.h"
#include "game/menus/yesno.h"
#include "game/menus/zone_tracking.h"
#include "globals/globals.h"
#include "tests/menus/menus_fixture.h"

using namespace menutest;

// Each row calls yesno directly and plays its keys in the frames that run while the question is
// open. Enter alone gives "yes", so the cursor starts on the first entry; one Down reaches "no",
// and Escape counts as "no" too.
TEST_F(menus_test, YesNoAnswers) {
  struct row {
    std::vector<frame> frames;
    std::string answer;
  };
  const std::vector<row> rows = {
      {{keys({SDLK_RETURN})}, "yes"},
      {{keys({SDLK_DOWN}), keys({SDLK_RETURN})}, "no"},
      {{keys({SDLK_ESCAPE})}, "no"},
  };
  for (const row& r : rows) {
    std::size_t entries = 0;
    std::vector<frame> frames = r.frames;
    // Goes in front of the row's keys, so the entries are counted while the menu is still open and
    // untouched.
    frames.insert(frames.begin(), act([&] { entries = gm.m.items.size(); }));
    script(frames);
    EXPECT_EQ(yesno("Would you like this zone to be trackable?"), r.answer);
    EXPECT_EQ(entries, 2u);  // nothing of the question before
  }
  EXPECT_TRUE(speech_.wait_for("Would you like this zone to be trackable?"));
  // Called directly, yesno only returns its answer: no row may have sent a request.
  EXPECT_TRUE(sent().empty());
}

namespace {

// The four tracking globals as one value, so that a single comparison covers the flag and the
// point.
struct tracking {
  bool tracked;
  int x, y, z;
  bool operator==(const tracking&) const = default;
};

tracking now() { return {g.tracked, g.trackx, g.tracky, g.trackz}; }

// gtest finds this by argument lookup, which needs it in the same namespace as tracking; a failed
// comparison then prints readable values.
void PrintTo(const tracking& t, std::ostream* os) {
  *os << (t.tracked ? "tracked " : "not tracked ") << t.x << "," << t.y << "," << t.z;
}

// Reads the shared menu object, so it has to be called from a scripted frame, while the zone menu
// is running.
std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const auto& i : gm.m.items) out.push_back(i.name);
  return out;
}

}  // namespace

// Nearest corner first; the choice is told apart by its place, so a zone
// named "stop" and the farther of two zones of one name are tracked.
TEST_F(menus_test, ZoneTrackingChoosesByPlace) {
  // Distances run from here to the corner made of a zone's first, third and fifth numbers. For
  // "stop" that is (8,9,0): 3 and 4 away on two axes, so 5.0.
  g.me = vector(5, 5, 0);
  g.mapzones = {
      "0:10:0:10:0:0:hall:trackable",   // corner 7.07 away, though the player stands inside
      "8:9:9:9:0:0:stop:trackable",     // 5.0
      "2:3:2:3:0:0:twin:trackable",     // 4.24
      "6:6:6:6:10:10:twin:trackable",   // 10.1
      "1:1:1:1:0:0:plain",              // not trackable
      "x:y:z:1:2:3:broken",             // not trackable: never read
      "5:5:5:5:0:0::trackable",         // no name
      "4:4:4:4:0:0:untrackable hall",   // the word inside the name counts
  };
  struct row {
    int start_x;  // trackx before: -1 offers no "stop tracking"
    int choice;   // 1-based, 0 leaves
    std::vector<std::string> items;
    tracking after;
    std::string spoken;
    SDL_Keycode letter = 0;  // chosen by its first letter instead of Down
  };
  // Sorted by distance: 1.41, 4.24, 5.0, 7.07 and 10.1. The two twins stand second and fifth, so
  // only the place tells which was chosen.
  const std::vector<std::string> zones = {"untrackable hall", "twin", "stop", "hall", "twin"};
  // The entry that ends tracking comes last, sixth, and has the same name as the zone in third
  // place.
  std::vector<std::string> with_stop = zones;
  with_stop.push_back("stop");
  const std::vector<row> rows = {
      {-1, 3, zones, {true, 8, 9, 0}, "Tracking stop"},
      {-1, 5, zones, {true, 6, 6, 10}, "Tracking twin"},
      {-1, 2, zones, {true, 2, 2, 0}, "Tracking twin"},
      {-1, 0, zones, {false, -1, -1, -1}, ""},
      {3, 6, with_stop, {false, -1, -1, 7}, "Stopped tracking"},
      {3, 1, with_stop, {true, 4, 4, 0}, "Tracking untrackable hall"},
      {-1, 4, zones, {true, 0, 0, 0}, "Tracking hall", SDLK_h},
  };
  for (const row& r : rows) {
    g.tracked = r.start_x != -1;
    g.trackx = r.start_x;
    g.tracky = r.start_x;
    // Differs from x and y so that the "Stopped tracking" row can tell them apart: x and y go to
    // -1 while z keeps its 7.
    g.trackz = r.start_x == -1 ? -1 : 7;
    speech_.clear();
    std::vector<std::string> items;
    std::vector<frame> frames = {act([&] { items = names(); })};
    if (r.letter != 0) frames.push_back(keys({r.letter}));
    // The cursor starts on the first entry, so place 3 takes two Downs; places 0 and 1 take none,
    // and neither does a row with a letter.
    for (int i = 1; r.letter == 0 && i < r.choice; ++i) frames.push_back(keys({SDLK_DOWN}));
    frames.push_back(keys({r.choice == 0 ? SDLK_ESCAPE : SDLK_RETURN}));
    script(frames);
    zonemenu();
    EXPECT_EQ(items, r.items) << r.choice;
    EXPECT_EQ(now(), r.after) << r.choice;
    std::vector<std::string> said;
    // The log also holds what the menu says while the player moves in it; only the outcome lines
    // are compared.
    for (const auto& line : speech_.lines())
      if (line.starts_with("Tracking") || line.starts_with("Stopped")) said.push_back(line);
    EXPECT_EQ(said, r.spoken.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.spoken}) << r.choice;
  }
}

// No menu without a trackable zone, nor when a trackable zone cannot be
// read: nothing is said and the tracked point stays.
TEST_F(menus_test, ZoneTrackingWithNothingToOffer) {
  // In the last three maps "hall" could be offered, yet one trackable zone with a fraction, a
  // letter or a field too few keeps the whole menu shut.
  const std::vector<std::vector<std::string>> maps = {
      {},
      {"1:1:1:1:0:0:plain", "5:5:5:5:0:0::trackable"},
      {"0:10:0:10:0:0:hall:trackable", "2.5:3:2:3:0:0:bad:trackable"},
      {"0:10:0:10:0:0:hall:trackable", "2:3:2:3:0:x:bad:trackable"},
      {"0:10:0:10:0:0:hall:trackable", "2:3:2:3:0:trackable"},
  };
  for (const auto& zones : maps) {
    g.mapzones = zones;
    g.tracked = true;
    g.trackx = g.tracky = g.trackz = 3;
    speech_.clear();
    bool shown = false;
    script({});
    // Runs only if a menu pumps frames, so it catches one that opens and closes without a word.
    every_frame = [&] { shown = true; };
    zonemenu();
    // The hook refers to a local of this pass and must not outlive it.
    every_frame = nullptr;
    EXPECT_FALSE(shown);
    EXPECT_EQ(now(), (tracking{true, 3, 3, 3}));
    EXPECT_TRUE(speech_.lines().empty());
  }
  // Surrounding blanks and a sign are whole numbers too.
  g.mapzones = {" +1 :2: -3:4:0 :0:yard:trackable"};
  script({keys({SDLK_RETURN})});
  zonemenu();
  EXPECT_EQ(now(), (tracking{true, 1, -3, 0}));
}

namespace {

// Red gets three entries, the middle one empty, and blue gets one: "Blue" is not "blue", and the
// line without a colon adds nobody. Text after a second colon is dropped.
const std::string roster_text =
    "red:anna, the tank:ignored\nred:\nblue:bob\nBlue:zed\ngreen:quinn\nnocolon\nred:carl the quick\n";

}  // namespace

// The roster browser: its intro, arrows, letters, Enter and Escape, each
// key with what the player hears (empty when nothing).
TEST_F(menus_test, TeamRosterWalksBothTeams) {
  g.matchteam = "red";
  g.watching.clear();
  g.lastteam.clear();
  struct step {
    SDL_Keycode key;
    std::string heard;
  };
  // The cursor starts on "anna, the tank", so the first Down lands on the empty entry. Copying
  // takes the name up to the comma: "anna".
  const std::vector<step> steps = {
      {SDLK_DOWN, ""},  // the empty entry speaks nothing
      {SDLK_DOWN, "carl the quick"},
      {SDLK_DOWN, "carl the quick"},  // no wrap
      {SDLK_UP, ""},
      {SDLK_RETURN, ""},  // an empty entry copies nothing
      {SDLK_UP, "anna, the tank"},
      {SDLK_UP, "anna, the tank"},
      {SDLK_RETURN, "anna copied"},
      {SDLK_LEFT, ""},  // red already
      {SDLK_c, "carl the quick"},
      {SDLK_a, "anna, the tank"},  // from the top again
      {SDLK_a, "anna, the tank"},  // the only one: said again
      {SDLK_RIGHT, "You selected blue team, it has 1 members."},
      {SDLK_DOWN, "bob"},
      {SDLK_LEFT, "You selected red team, it has 3 members."},
      {SDLK_DOWN, ""},
      {SDLK_RIGHT, "You selected blue team, it has 1 members."},
      {SDLK_KP_ENTER, "bob copied"},
  };
  std::vector<frame> frames;
  std::vector<std::vector<std::string>> heard(steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Each step's action first stores what the previous key made the roster say, then clears the
    // log; at step 0 that throws the intro away. The index is captured by value because the frames
    // run after this loop has ended.
    frames.push_back(act([this, i, &heard] {
      if (i > 0) heard[i - 1] = speech_.lines();
      speech_.clear();
    }));
    // The key shares the frame of the clearing action but is read in the next one, so its speech
    // lands in the emptied log; the idle frame leaves time for it.
    frames.back().keys = {steps[i].key};
    frames.push_back(idle());
  }
  // No later step collects the last key's speech, so this frame does, before Escape closes the
  // roster.
  frames.push_back(act([&] { heard.back() = speech_.lines(); }));
  frames.push_back(keys({SDLK_ESCAPE}));
  speech_.clear();
  script(frames);
  matchteammenu(roster_text);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::vector<std::string> expected =
        steps[i].heard.empty() ? std::vector<std::string>{} : std::vector<std::string>{steps[i].heard};
    std::vector<std::string> got;
    // An empty entry may log an empty line; dropping those makes it count as silence.
    for (const auto& line : heard[i])
      if (!line.empty()) got.push_back(line);
    EXPECT_EQ(got, expected) << "step " << i;
  }
  EXPECT_EQ(clipboard_read_text(), "bob");
  EXPECT_EQ(g.lastteam, "blue");
}

// Covers when the roster opens, which team it starts on and how it introduces itself. A remembered
// team wins over the player's own: with "blue" remembered the intro still names red, but Down says
// "bob". While watching, the sentence about the player's team is left out.
TEST_F(menus_test, TeamRosterOpening) {
  const std::string intro_tail =
      "Press left and right arrow keys to move between teams, up and down keys to see the players in the team you "
      "selected, enter key to copy a player's name to clipboard.";
  struct row {
    std::string data;
    std::string lastteam, watching, matchteam;
    std::string intro;  // "" when nothing opens
    std::string first_down;
    std::string lastteam_after;
  };
  // One blank opens nothing and leaves lastteam alone, while two blanks open a roster without
  // players, where Down says "No one to show" and lastteam ends as "red".
  const std::vector<row> rows = {
      {"", "blue", "", "red", "", "", "blue"},
      {" ", "blue", "", "red", "", "", "blue"},
      {roster_text, "blue", "", "red", "You are on the red team, " + intro_tail, "bob", "blue"},
      {roster_text, "", "carl", "red", intro_tail, "", "red"},
      {"  ", "blue", "", "", "You are on the  team, " + intro_tail, "No one to show", "red"},
  };
  for (const row& r : rows) {
    g.lastteam = r.lastteam;
    g.watching = r.watching;
    g.matchteam = r.matchteam;
    speech_.clear();
    bool shown = false;
    every_frame = [&] { shown = true; };
    script({keys({SDLK_DOWN}), idle(), keys({SDLK_ESCAPE})});
    matchteammenu(r.data);
    every_frame = nullptr;
    EXPECT_EQ(shown, !r.intro.empty()) << r.data;
    // The whole speech in order, blanks aside: the intro, then the answer to Down. In the watching
    // row Down meets red's empty entry, so the intro stands alone.
    std::vector<std::string> expected;
    if (!r.intro.empty()) expected.push_back(r.intro);
    if (!r.first_down.empty()) expected.push_back(r.first_down);
    std::vector<std::string> got;
    for (const auto& line : speech_.lines())
      if (!line.empty()) got.push_back(line);
    EXPECT_EQ(got, expected) << r.data;
    EXPECT_EQ(g.lastteam, r.lastteam_after) << r.data;
  }
}
