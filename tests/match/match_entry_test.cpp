// Entering a match: the requests, in order, and the server-menu stack.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "game/startup/match_entry.h"
#include "globals/globals.h"
#include "tests/match/match_fixture.h"

namespace {

// The options as a player might have them: every value distinct where the
// request carries it, so a swapped pair shows.
void set_options() {
  g.me = vector(3, 7.5, 0);
  g.mapname = "main";
  g.name = "anna";
  g.samplerate = 48000;
  g.aim_mode = 1;
  g.voicechatwho = "sameteam";
  g.near = 0;
  g.listen = 1;
  g.scope = 0;
  g.killcounter = 1;
  g.itembeep = 0;
  g.voicechatfriend = 1;
  g.voicechatmap = 0;
  g.voicechatgroup = 1;
  g.sameteambots = 0;
  g.sameteamplayers = 1;
  g.sound = 0;
  g.charvoice = 1;
  g.differentteambots = 0;
  g.differentteamplayers = 1;
  g.differentgroupplayers = 1;
  g.samegroupplayers = 0;
  g.voicechatteam = 1;
}

const std::vector<std::string> settings_requests = {
    "voicechatwho sameteam",
    "setversion 1.5.5",
    "disablenear",
    "disablescope",
    "itemdisable",
    "enablelisten",
    "enablekill",
    "voicechatfriend 1",
    "voicechatmap 0",
    "voicechatgroup 1",
    "sameteambots 0",
    "sameteamplayers 1",
    "sound 0",
    "charvoice 1",
    "differentteambots 0",
    "differentteamplayers 1",
    "differentgroupplayers 1",
    "samegroupplayers 0",
    "voicechatteam 1",
};

void push_stack_entry(const std::string& id, const std::string& intro, const std::string& items, int pos) {
  g.p1.push_back(id);
  g.p2.push_back(intro);
  g.p3.push_back(items);
  g.p4.push_back(pos);
}

}  // namespace

// After a reset: weapons holds "dummy", weapons2 one "feet", and three
// server menus are still stacked. Entering announces the player, sends the
// settings, empties the stack and opens no server menu.
TEST_F(match_test, EnteringSendsTheRequestsInOrder) {
  connect();
  set_options();
  g.weapons = {"dummy"};
  g.w = -1;
  g.weapons2 = {"feet"};
  g.w2 = 0;
  g.x = true;
  for (int i = 0; i < 3; ++i) push_stack_entry("menu" + std::to_string(i), "intro", "a{}b", i);
  bool menu_opened = false;
  g.serverside_menu = [&](const std::string&, const std::string&, const std::string&, int) { menu_opened = true; };
  g.netloop = [](bool, bool) { throw stop_frames{}; };

  EXPECT_THROW(game(true), stop_frames);

  std::vector<std::string> expected = {
      "spawn_player 3 7.5 0 main anna 48000", "aimmode 1", match_token, "drawsilent punch", "draw2silent feet",
  };
  expected.insert(expected.end(), settings_requests.begin(), settings_requests.end());
  EXPECT_EQ(requests_so_far(), expected);
  EXPECT_TRUE(g.p1.empty() && g.p2.empty() && g.p3.empty() && g.p4.empty());
  EXPECT_FALSE(menu_opened);
  EXPECT_TRUE(g.inthegame);
  EXPECT_FALSE(g.x);
  EXPECT_EQ(g.weapons, (std::vector<std::string>{"dummy", "punch"}));
  EXPECT_EQ(g.w, 1);
  EXPECT_EQ(g.weapons2, (std::vector<std::string>{"feet", "feet"}));
  EXPECT_EQ(g.w2, 1);
}

// On/off options: every disabling request before every enabling one, the
// item beep between them, and a value other than 0 or 1 sends nothing.
TEST_F(match_test, OptionSwitchesFollowTheirFixedOrder) {
  struct row {
    int near, listen, scope, killcounter, itembeep;
    std::vector<std::string> expected;
  };
  const std::vector<row> rows = {
      {1, 1, 1, 1, 1, {"enablenear", "enablelisten", "enablescope", "enablekill"}},
      {0, 0, 0, 0, 0, {"disablenear", "disablelisten", "disablescope", "disablekill", "itemdisable"}},
      {0, 1, 0, 1, 0, {"disablenear", "disablescope", "itemdisable", "enablelisten", "enablekill"}},
      {2, 1, 1, 1, 1, {"enablelisten", "enablescope", "enablekill"}},
  };
  connect();
  for (const row& r : rows) {
    g.near = r.near;
    g.listen = r.listen;
    g.scope = r.scope;
    g.killcounter = r.killcounter;
    g.itembeep = r.itembeep;
    g.netloop = [](bool, bool) { throw stop_frames{}; };
    EXPECT_THROW(game(false), stop_frames);
    const auto sent = requests_so_far();
    ASSERT_GE(sent.size(), 2u + 12u);
    const std::vector<std::string> switches(sent.begin() + 2, sent.end() - 12);
    EXPECT_EQ(switches, r.expected) << "near " << r.near << " listen " << r.listen;
  }
}

// Coming back with the flag false: no announcement, the settings, then the
// top server menu taken off the stack and shown again; the entry below
// stays.
TEST_F(match_test, ReenteringReopensTheTopServerMenu) {
  connect();
  set_options();
  g.inthegame = false;
  g.weapons = {"dummy"};
  g.weapons2 = {"feet"};
  push_stack_entry("shop", "Welcome to the shop", "apple{}pear", 0);
  push_stack_entry("options", "Options menu", "sound{}music", 2);
  std::vector<std::tuple<std::string, std::string, std::string, int>> shown;
  bool requests_came_first = false;
  g.serverside_menu = [&](const std::string& id, const std::string& intro, const std::string& items, int pos) {
    requests_came_first = server_.wait_for(0, "mitems sound{}music").has_value();
    shown.emplace_back(id, intro, items, pos);
  };
  g.netloop = [](bool, bool) { throw stop_frames{}; };

  EXPECT_THROW(game(false), stop_frames);

  std::vector<std::string> expected = settings_requests;
  expected.push_back("mpacket options");
  expected.push_back("mitems sound{}music");
  EXPECT_EQ(requests_so_far(), expected);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(requests_came_first);
  EXPECT_EQ(shown[0], std::make_tuple(std::string("options"), std::string("Options menu"),
                                      std::string("sound{}music"), 2));
  EXPECT_EQ(g.p1, std::vector<std::string>{"shop"});
  EXPECT_EQ(g.p4, std::vector<int>{0});
  EXPECT_FALSE(g.inthegame);
  EXPECT_EQ(g.weapons, std::vector<std::string>{"dummy"});
  EXPECT_EQ(g.weapons2, std::vector<std::string>{"feet"});
}

// Lists of the stack that are out of step (only p1 holds an entry) do not
// read past their ends: the missing parts are empty.
TEST_F(match_test, ShortStackListsReadAsEmpty) {
  connect();
  g.p1 = {"lonely"};
  g.p2.clear();
  g.p3.clear();
  g.p4.clear();
  std::tuple<std::string, std::string, std::string, int> shown;
  g.serverside_menu = [&](const std::string& id, const std::string& intro, const std::string& items, int pos) {
    shown = {id, intro, items, pos};
  };
  g.netloop = [](bool, bool) { throw stop_frames{}; };
  EXPECT_THROW(game(false), stop_frames);
  EXPECT_EQ(shown, std::make_tuple(std::string("lonely"), std::string(), std::string(), 0));
  EXPECT_TRUE(g.p1.empty());
}

// An empty map name keeps every separator of the spawn request.
TEST_F(match_test, EmptyMapNameKeepsTheSeparators) {
  connect();
  g.me = vector(1, 2, 3);
  g.mapname = "";
  g.name = "bo";
  g.netloop = [](bool, bool) { throw stop_frames{}; };
  EXPECT_THROW(game(true), stop_frames);
  const auto sent = requests_so_far();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0], "spawn_player 1 2 3  bo 48000");
}
