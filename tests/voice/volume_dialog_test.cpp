// The dialog in which the player sets one other player's voice volume.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "game/voice/volume_dialog.h"
#include "globals/globals.h"
#include "tests/match/match_fixture.h"

using testsupport::push_key_down;
using testsupport::push_key_up;

namespace {

const std::string opening_tail =
    ". Use the arrow keys to change the volume in 1% increments, page up and page down for 10% "
    "increments.";

class volume_dialog : public match_test {
 protected:
  volume_dialog() {
    g.playervolumes.write([](auto& v) { v.clear(); });
    g.p1.clear();
    g.p2.clear();
    g.p3.clear();
    g.p4.clear();
    g.writeprefs = [this] { ++saves_; };
    // The game's per-pass housekeeping: the keys of the next pass go down
    // here; a pass without keys follows each, so every press is a new one.
    g.netloop = [this](bool, bool) {
      if (!held_.empty()) {
        for (SDL_Keycode k : held_) push_key_up(k);
        held_.clear();
        return;
      }
      held_ = step_ < script_.size() ? script_[step_] : std::vector<SDL_Keycode>{SDLK_ESCAPE};
      ++step_;
      for (SDL_Keycode k : held_) push_key_down(k);
    };
  }
  ~volume_dialog() override {
    for (SDL_Keycode k : held_) push_key_up(k);
  }
  // Runs the dialog with one list of keys pressed per pass, then Escape.
  void run(const std::string& name, std::vector<std::vector<SDL_Keycode>> passes) {
    script_ = std::move(passes);
    step_ = 0;
    change_voicechat_volume(name);
  }
  std::optional<int> entry(const std::string& name) {
    return g.playervolumes.read([&](const auto& v) -> std::optional<int> {
      const auto it = v.find(name);
      if (it == v.end()) return std::nullopt;
      return it->second;
    });
  }

  std::vector<std::vector<SDL_Keycode>> script_;
  std::size_t step_ = 0;
  std::vector<SDL_Keycode> held_;
  int saves_ = 0;
};

}  // namespace

TEST_F(volume_dialog, OpeningAndLeavingWithoutAChange) {
  run("ann", {});
  EXPECT_EQ(speech_.lines(), (std::vector<std::string>{"Current volume 50" + opening_tail, "Volume changed to 50"}));
  EXPECT_FALSE(entry("ann").has_value());  // still played as received
  EXPECT_EQ(saves_, 0);
}

TEST_F(volume_dialog, KeysMoveTheValueWithinItsBounds) {
  struct move_case {
    std::optional<int> start;
    std::vector<std::vector<SDL_Keycode>> passes;
    std::vector<std::string> spoken;  // between the opening and the closing
    int end;
  };
  const move_case cases[] = {
      {std::nullopt, {{SDLK_DOWN}, {SDLK_LEFT}, {SDLK_UP}, {SDLK_RIGHT}}, {"49", "48", "49", "50"}, 50},
      {0, {{SDLK_DOWN}, {SDLK_LEFT}, {SDLK_HOME}, {SDLK_PAGEDOWN}}, {}, 0},
      {100, {{SDLK_UP}, {SDLK_RIGHT}, {SDLK_END}, {SDLK_PAGEUP}}, {}, 100},
      {7, {{SDLK_PAGEDOWN}, {SDLK_PAGEDOWN}}, {"0"}, 0},
      {93, {{SDLK_PAGEUP}, {SDLK_PAGEUP}}, {"100"}, 100},
      {40, {{SDLK_HOME, SDLK_END}}, {"0", "100"}, 100},
      // A stored value out of range moves only towards the range.
      {150, {{SDLK_UP}, {SDLK_END}, {SDLK_DOWN}, {SDLK_PAGEDOWN}, {SDLK_HOME}}, {"149", "139", "0"}, 0},
      // A leave key wins over a value key of the same pass.
      {30, {{SDLK_RETURN, SDLK_UP}}, {}, 30},
      {30, {{SDLK_KP_ENTER, SDLK_DOWN}}, {}, 30},
  };
  for (const auto& c : cases) {
    g.playervolumes.write([&](auto& v) {
      v.clear();
      if (c.start) v["ann"] = *c.start;
    });
    speech_.clear();
    saves_ = 0;
    run("ann", c.passes);
    std::vector<std::string> expected{"Current volume " + std::to_string(c.start.value_or(50)) + opening_tail};
    expected.insert(expected.end(), c.spoken.begin(), c.spoken.end());
    expected.push_back("Volume changed to " + std::to_string(c.end));
    EXPECT_EQ(speech_.lines(), expected) << "from " << c.start.value_or(50);
    if (c.spoken.empty()) {
      EXPECT_EQ(entry("ann"), c.start);
      EXPECT_EQ(saves_, 0);
    } else {
      EXPECT_EQ(entry("ann"), c.end);
      EXPECT_EQ(saves_, 1);  // kept across runs, saved once on leaving
    }
  }
}

TEST_F(volume_dialog, LeavingShowsTheLastServerMenuAgain) {
  g.p1 = {"shop", "voice"};
  g.p2 = {"Shop", "Voice"};
  g.p3 = {"a<x<1", "b<y<1"};
  g.p4 = {2, 5};
  std::vector<std::tuple<std::string, std::string, std::string, int>> shown;
  std::size_t spoken_before_menu = 0;
  g.serverside_menu = [&](const std::string& id, const std::string& intro, const std::string& items, int pos) {
    shown.emplace_back(id, intro, items, pos);
    spoken_before_menu = speech_.lines().size();
  };
  run("ann lee", {{SDLK_PAGEUP}});
  EXPECT_EQ(entry("ann lee"), 60);  // the whole name, blank and all
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], std::make_tuple(std::string("voice"), std::string("Voice"), std::string("b<y<1"), 5));
  EXPECT_EQ(g.p1, std::vector<std::string>{"shop"});
  EXPECT_EQ(g.p4, std::vector<int>{2});
  EXPECT_EQ(spoken_before_menu, 3u);  // opening, "60", the closing sentence
  EXPECT_EQ(speech_.lines().back(), "Volume changed to 60");
}
