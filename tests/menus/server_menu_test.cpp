// Server menus: the items text, choosing, backing out through the stack,
// menus opened inside menus, the server text box and the two callbacks of
// the friends and notification menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/events.h"
#include "engine/speech/miscellaneous.h"
#include "game/game_module.h"
#include "game/menus/friends.h"
#include "game/menus/menu_depth.h"
#include "game/menus/notifications.h"
#include "game/menus/server_box.h"
#include "game/menus/server_menu.h"
#include "game/menus/server_menu_stack.h"
#include "game/world/mainloop.h"
#include "globals/globals.h"
#include "tests/menus/menus_fixture.h"
#include "tests/support/sdl_input.h"

using namespace menutest;

void PrintTo(const server_menu_entry& e, std::ostream* os) { *os << e.id << "/" << e.intro << "/" << e.pos; }

namespace {

struct item {
  std::string text;
  std::string name;
  bool enabled;
  bool operator==(const item&) const = default;
};

std::vector<item> items_of(const frontend::menu& m) {
  std::vector<item> out;
  for (const auto& i : m.items) out.push_back({i.text, i.name, i.enabled});
  return out;
}

std::vector<server_menu_entry> stack() {
  std::vector<server_menu_entry> out;
  for (std::size_t i = 0; i < g.p1.size(); ++i) out.push_back({g.p1[i], g.p2[i], g.p3[i], g.p4[i]});
  return out;
}

const std::string three = "One<one<true\tTwo<two<true\tBack<back<true";
const std::string menu_main = "Play<play<true\tShop<shop<true\tOptions<options<true";
const std::string menu_x = "X1<x1<true";
const std::string menu_y = "Y1<y1<true\tY2<y2<true";

}  // namespace

// What the items text puts in the menu; the texts that show no menu send
// nothing and pump no events.
TEST_F(menus_test, ItemsTextBuildsTheMenu) {
  struct row {
    std::string items;
    bool shown;
    std::vector<item> expected;
    std::string sndtxt;  // what the menu object holds as its id
  };
  const std::vector<row> rows = {
      {"", false, {}, ""},
      {"<", false, {}, ""},
      {"<\t\t0", false, {}, ""},
      {"<0", false, {}, ""},
      {"x", false, {}, ""},
      {"\xC3\xA9", false, {}, ""},  // one character of two bytes
      // Only TABs: the run starts on an empty object and ends at once.
      {"\t\t", true, {}, ""},
      // The enabled field in any letter case; anything else is unset,
      // which the menu treats as not enabled.
      {"Apple<apple<true\tPear<pear<FALSE\tPlum<plum<maybe\tFig<fig< true",
       true,
       {{"Apple", "apple", true}, {"Pear", "pear", false}, {"Plum", "plum", false}, {"Fig", "fig", false}},
       "shop"},
      // Two fields or none: left out; more than three: the first three.
      {"A<a\tB<b<TrUe<extra<more\t\tC\t", true, {{"B", "b", true}}, "shop"},
      {"C\t", true, {}, "shop"},
  };
  for (const row& r : rows) {
    gm.m.sndtxt.clear();
    std::optional<std::vector<item>> seen;
    script({act([&] { seen = items_of(gm.m); })});
    const std::uint64_t pumps = pump_count();
    serverside_menu("shop", "Welcome", r.items);
    if (!r.shown) {
      EXPECT_FALSE(seen) << r.items;
      EXPECT_EQ(pump_count(), pumps) << r.items;
    } else if (!r.expected.empty()) {
      EXPECT_EQ(seen, r.expected) << r.items;
    }
    EXPECT_EQ(gm.m.sndtxt, r.sndtxt) << r.items;
    // Escape in a menu with entries and nothing stacked: the back request.
    const std::vector<std::string> expected_requests =
        r.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{"shop back"};
    EXPECT_EQ(sent(), expected_requests) << r.items;
  }
}

TEST_F(menus_test, EachIdGetsItsCallback) {
  const std::vector<std::pair<std::string, void (*)()>> rows = {
      {"friendpmchoose", friendpm}, {"notifys", notifycb}, {"shop", mainloop}};
  for (const auto& [id, expected] : rows) {
    void (*installed)() = nullptr;
    script({act([&] {
      auto* target = gm.m.callback2.target<void (*)()>();
      if (target) installed = *target;
    })});
    serverside_menu(id, "Intro", three);
    EXPECT_EQ(installed, expected) << id;
    sent();
  }
}

// Choosing and backing out: the exact requests, in order, the stack after
// them, the menus the player met (id and starting cursor) and, where given,
// the intros the player heard them by, in order.
TEST_F(menus_test, ChoosingAndBackingOutThroughTheStack) {
  struct row {
    std::string what;
    std::vector<server_menu_entry> before;
    std::string id, intro;
    std::vector<frame> frames;  // Escape closes whatever stays open
    std::vector<std::string> requests;
    std::vector<server_menu_entry> after;
    std::vector<std::string> menus;
    std::vector<std::string> intros = {};
  };
  const std::vector<row> rows = {
      {"a choice is sent and remembered at its cursor",
       {},
       "shop", "Shop",
       {keys({SDLK_DOWN}), keys({SDLK_RETURN})},
       {"shop two"},
       {{"shop", "Shop", three, 1}},
       {"shop@0"}},
      {"leaving with nothing stacked tells the server",
       {},
       "shop", "Shop",
       {keys({SDLK_ESCAPE})},
       {"shop back"},
       {},
       {"shop@0"}},
      {"the entry named back is leaving",
       {},
       "shop", "Shop",
       {keys({SDLK_END}), keys({SDLK_RETURN})},
       {"shop back"},
       {},
       {"shop@0"}},
      {"leaving re-opens the menu below at its cursor, announced",
       {{"main", "Main menu", menu_main, 2}},
       "shop", "Shop",
       {keys({SDLK_ESCAPE})},
       {"mpacket main", "mitems " + menu_main, "main back"},
       {},
       {"shop@0", "main@2"},
       {"Shop", "Main menu"}},
      {"a choice in the re-opened menu is remembered again",
       {{"main", "Main menu", menu_main, 2}},
       "shop", "Shop",
       {keys({SDLK_ESCAPE}), idle(), idle(), keys({SDLK_UP}), keys({SDLK_RETURN})},
       {"mpacket main", "mitems " + menu_main, "main shop"},
       {{"main", "Main menu", menu_main, 1}},
       {"shop@0", "main@2"}},
      {"the menu's own entries go first, wherever they stand",
       {{"x", "X", menu_x, 0}, {"shop", "Shop", three, 1}, {"y", "Y", menu_y, 1}, {"shop", "Shop", three, 2}},
       "shop", "Shop",
       {keys({SDLK_ESCAPE})},
       {"mpacket y", "mitems " + menu_y, "mpacket x", "mitems " + menu_x, "x back"},
       {},
       {"shop@0", "y@1", "x@0"},
       // Each menu that opens again is told by its own intro.
       {"Shop", "Y", "X"}},
      {"a resumed menu starts where the object was left and is never remembered",
       {},
       "shop", "prevmenu",
       {keys({SDLK_UP}), keys({SDLK_RETURN})},
       {"shop one"},
       {},
       {"shop@1"}},
      {"binoculars are never remembered",
       {{"main", "Main menu", menu_main, 0}},
       "binoculars", "Look",
       {keys({SDLK_DOWN}), keys({SDLK_RETURN})},
       {"binoculars two"},
       {{"main", "Main menu", menu_main, 0}},
       {"binoculars@0"}},
  };
  for (const row& r : rows) {
    clear_server_menus();
    for (const auto& e : r.before) push_server_menu(e);
    gm.m.position = 1;  // what the object's previous run left
    std::vector<std::string> menus;
    log_menus(menus);
    script(r.frames);
    speech_.clear();
    serverside_menu(r.id, r.intro, three);
    EXPECT_EQ(sent(), r.requests) << r.what;
    EXPECT_EQ(stack(), r.after) << r.what;
    EXPECT_EQ(menus, r.menus) << r.what;
    if (!r.intros.empty()) {
      std::vector<std::string> intros;
      for (const std::string& line : speech_.lines())
        if (std::find(r.intros.begin(), r.intros.end(), line) != r.intros.end()) intros.push_back(line);
      EXPECT_EQ(intros, r.intros) << r.what;
    }
  }
}

// The stack is kept for half a second after the last server menu: counted
// from when a menu closes, so one the player kept open longer is still
// there to go back to when the server answers the choice.
TEST_F(menus_test, AMenuKeptOpenLongIsRememberedFromWhenItCloses) {
  clear_server_menus();
  script({act([] { g.pcleartimer.force(5000); }), keys({SDLK_DOWN}), keys({SDLK_RETURN})});
  serverside_menu("shop", "Shop", three);
  EXPECT_EQ(sent(), std::vector<std::string>{"shop two"});
  EXPECT_EQ(stack(), (std::vector<server_menu_entry>{{"shop", "Shop", three, 1}}));
  EXPECT_LT(g.pcleartimer.elapsed(), 500);
}

// A menu the server opens while another one runs (a message handled in
// its frame) runs to its end; the outer menu then goes on with its own
// entries, and its choice is its own.
TEST_F(menus_test, AMenuOpenedInsideAnotherLeavesItsEntriesAlone) {
  script({idle(), act([] { serverside_menu("inner", "Inner", menu_y); }),
          keys({SDLK_DOWN}), keys({SDLK_RETURN}), idle(),  // the inner menu
          keys({SDLK_DOWN}), keys({SDLK_RETURN})});          // the outer one again
  serverside_menu("outer", "Outer", three);
  EXPECT_EQ(sent(), (std::vector<std::string>{"inner y2", "outer two"}));
  EXPECT_EQ(stack(), (std::vector<server_menu_entry>{{"inner", "Inner", menu_y, 1}, {"outer", "Outer", three, 1}}));
}

// A server that opens a menu inside every menu it opens meets a bound;
// every menu that did open still closes and tells the server.
TEST_F(menus_test, MenusInsideMenusAreBounded) {
  int opened = 0;
  int deepest = 0;
  bool refused = false;
  every_frame = [&] {
    if (refused) return;
    deepest = std::max(deepest, open_menu_depth());
    refused = open_menu_depth() == max_menu_depth;  // this one is not opened
    serverside_menu("m" + std::to_string(opened++), "Nested", menu_x);
  };
  script({});
  serverside_menu("top", "Top", menu_x);
  every_frame = nullptr;
  // The bound, written out rather than read from the code, so that a
  // change of it shows here: 64 menus inside one another.
  EXPECT_EQ(deepest, 64);
  EXPECT_EQ(open_menu_depth(), 0);
  const auto requests = sent();
  EXPECT_EQ(requests.size(), 64u);
  EXPECT_EQ(requests.back(), "top back");
}

// At the bound every kind of menu the server can open is refused, the
// questions and line menus as much as the server menus: a server that
// nests them without end cannot take the client down with it. Below the
// bound the same message opens its menu, heard by its first words.
TEST_F(menus_test, EveryKindOfMenuTheServerOpensMeetsTheBound) {
  struct row {
    std::string message;
    std::string heard;
  };
  const row rows[] = {
      {"launchmenu Deep deep One<one<true", "Deep"},
      {"menueditline first line\nsecond line", "Select a line"},
      {"menudeleteline first line\nsecond line", "Select a line"},
      {"yesno Really?", "Really?"},
      {"matchteammenu red:anna\nblue:bob",
       "You are on the  team, Press left and right arrow keys to move between teams, up and down keys to see the "
       "players in the team you selected, enter key to copy a player's name to clipboard."},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.message);
    clear_server_menus();
    speech_.clear();
    script({});
    server_.send(0, r.message);
    apply_next(0);
    EXPECT_TRUE(speech_.wait_for(r.heard, std::chrono::milliseconds(0)));
    sent();

    clear_server_menus();
    int opened = 0;
    bool delivered = false;
    every_frame = [&] {
      if (delivered) return;
      if (open_menu_depth() < max_menu_depth) {
        serverside_menu("m" + std::to_string(opened++), "Nested", menu_x);
        return;
      }
      delivered = true;
      speech_.clear();
      server_.send(0, r.message);
      apply_next(0);
    };
    script({});
    serverside_menu("top", "Top", menu_x);
    every_frame = nullptr;
    EXPECT_TRUE(delivered);
    EXPECT_FALSE(speech_.wait_for(r.heard, std::chrono::milliseconds(0))) << "opened past the bound";
    EXPECT_EQ(open_menu_depth(), 0);
    sent();
  }
}

// The server's text box: the answer goes back behind the leading text as
// typed; an empty one re-opens the newest remembered menu without telling
// the server, and the older menus stay remembered.
TEST_F(menus_test, ServerBoxAnswersOrGoesBack) {
  struct row {
    std::string typed;  // "" answers nothing
    std::string sendtext;
    std::vector<server_menu_entry> before;
    std::vector<std::string> requests;
    std::vector<std::string> menus;
  };
  const std::vector<row> rows = {
      {"blue car", "rename", {}, {"rename blue car"}, {}},
      {"   ", "rename", {}, {"rename    "}, {}},
      {"a+=1b\tc", "", {}, {" a+=1b\tc"}, {}},
      {"", "rename", {}, {}, {}},
      // The re-opened menu (y, at its cursor) is answered with Enter: its
      // own choice is the only request.
      {"", "rename", {{"x", "X", menu_x, 0}, {"y", "Y", menu_y, 1}}, {"y y2"}, {"y@1"}},
  };
  for (const row& r : rows) {
    clear_server_menus();
    for (const auto& e : r.before) push_server_menu(e);
    std::vector<std::string> menus;
    log_menus(menus);
    script({keys({SDLK_RETURN})});
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (!r.typed.empty()) testsupport::push_text(r.typed);
    testsupport::push_key(SDLK_RETURN);
    g.pcleartimer.force(400);
    serverbox(0, 5, 0, -1, r.sendtext, "Name your car");
    EXPECT_LT(g.pcleartimer.elapsed(), 400) << r.typed;
    EXPECT_EQ(sent(), r.requests) << r.typed;
    EXPECT_EQ(menus, r.menus) << r.typed;
    if (!r.before.empty()) {
      EXPECT_EQ(g.p1, (std::vector<std::string>{"x", "y"})) << "y was chosen in again";
    }
  }
  EXPECT_TRUE(speech_.wait_for("Name your car"));
}

// The notification settings: Enter sends the entry and flips its text at
// once, the menu staying open; nothing without a focused entry.
TEST_F(menus_test, NotificationEntriesToggleInPlace) {
  const std::string items =
      "disable sounds<snd<true\tenable music<mus<true\tdisabled thing<dt<true\tDisable caps<caps<true\t"
      "enable<en<true\tdisable a, disable b<two<true\tneither<nt<false";
  // Opened with no entry under the cursor: Enter does nothing.
  script({keys({SDLK_RETURN})});
  serverside_menu("notifys", "Notification settings", items, -1);
  EXPECT_EQ(sent(), (std::vector<std::string>{"notifys back"}));

  std::vector<std::string> texts;
  // The callback takes the events of the frame it acts in: each Enter gets
  // a quiet frame after it, as a player's keys would.
  std::vector<frame> frames = {keys({SDLK_RETURN}), idle()};
  for (int i = 1; i < 7; ++i) {
    frames.push_back(keys({SDLK_DOWN}));
    frames.push_back(keys({SDLK_RETURN}));
    frames.push_back(idle());
  }
  frames.push_back(keys({SDLK_HOME}));
  frames.push_back(keys({SDLK_RETURN}));
  frames.push_back(idle());
  frames.push_back(act([&] {
    for (const auto& i : gm.m.items) texts.push_back(i.text);
  }));
  script(frames);
  serverside_menu("notifys", "Notification settings", items);
  EXPECT_EQ(sent(), (std::vector<std::string>{"notifys snd", "notifys mus", "notifys dt", "notifys caps",
                                              "notifys en", "notifys two", "notifys nt", "notifys snd",
                                              "notifys back"}));
  EXPECT_EQ(texts, (std::vector<std::string>{"disable sounds", "disable music", "disabled thing", "Disable caps",
                                             "enable", "enable a, enable b", "neither"}));
}

// The friends menu: Space copies the friend's name, Enter asks for a
// private message that its own thread sends on channel 1, Shift+Enter asks
// for the statistics and closes the menu.
TEST_F(menus_test, FriendsMenuCopiesMessagesAndAsksForStatistics) {
  script({keys({SDLK_SPACE, SDLK_RETURN}),  // nothing focused: nothing happens
          keys({SDLK_DOWN}), keys({SDLK_SPACE}),
          keys({SDLK_RETURN}), keys({SDLK_RETURN}),  // an empty message
          keys({SDLK_DOWN}), keys({SDLK_KP_ENTER}), type("see you at the gate"),
          shifted({SDLK_RETURN})});
  serverside_menu("friendpmchoose", "Friends", "anna, online, map main<anna<true\tbob<bob<true", -1);
  EXPECT_EQ(clipboard_read_text(), "anna");
  EXPECT_TRUE(speech_.wait_for("anna copied"));
  EXPECT_TRUE(speech_.wait_for("Type the private message you would like to send to anna."));
  const auto pm = server_.wait_for(1, "/pm bob see you at the gate");
  ASSERT_TRUE(pm.has_value());
  EXPECT_TRUE(pm->reliable);
  // The emptied menu closed without a choice or a back request.
  EXPECT_EQ(sent(), (std::vector<std::string>{"is_typing anna", "is_not_typing anna", "is_typing bob",
                                              "friendstats bob"}));
  EXPECT_TRUE(g.p1.empty());
}
