// The inventory: its record on channel 19, its menu and the menu's keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/game_module.h"
#include "game/menus/inventory_menu.h"
#include "game/menus/server_menu.h"
#include "game/netmsg/inventory_record.h"
#include "globals/globals.h"
#include "tests/menus/menus_fixture.h"

using namespace menutest;

namespace {

std::vector<std::pair<std::string, int>> entries(const inventory_record& r) {
  return {r.begin(), r.end()};
}

// The menu as kalvoraloop opens it.
void open_inventory() {
  g.invmenu = true;
  invmenu();
  g.invmenu = false;
}

}  // namespace

TEST(inventory_record, DecodesOnlyAWholeValidRecord) {
  using list = std::vector<std::pair<std::string, int>>;
  struct row {
    std::string payload;
    std::optional<list> expected;
  };
  const std::vector<row> rows = {
      {R"({"pistol": 1, "bandage": 3, "ammo": 120})", list{{"pistol", 1}, {"bandage", 3}, {"ammo", 120}}},
      {R"({"zeta": 1, "alpha": 2})", list{{"zeta", 1}, {"alpha", 2}}},  // the server's order, not sorted
      {"{}", list{}},
      {R"({"medkit": 0, "debt": -2})", list{{"medkit", 0}, {"debt", -2}}},
      {R"({"a": 1, "a": 4})", list{{"a", 4}}},
      {R"({"pistol": 1.5})", std::nullopt},
      {R"({"pistol": "1"})", std::nullopt},
      {R"({"pistol": true})", std::nullopt},
      {R"({"pistol": null})", std::nullopt},
      {R"({"pistol": {"count": 1}})", std::nullopt},
      {R"({"pistol": 2147483648})", std::nullopt},
      {R"({"pistol": 18446744073709551615})", std::nullopt},
      {R"({"": 1})", std::nullopt},
      {"{\"" + std::string(max_inventory_name_bytes + 1, 'x') + "\": 1}", std::nullopt},
      {R"([["pistol", 1]])", std::nullopt},
      {R"("pistol")", std::nullopt},
      {R"({"pistol": 1)", std::nullopt},
      {"{\"pis\xff\": 1}", std::nullopt},
      {std::string("\x80\x03}q\x00.", 6), std::nullopt},  // some other encoding
      {"", std::nullopt},
  };
  for (const row& r : rows) {
    const std::optional<inventory_record> got = decode_inventory_record(r.payload);
    ASSERT_EQ(got.has_value(), r.expected.has_value()) << r.payload;
    if (got) {
      EXPECT_EQ(entries(*got), *r.expected) << r.payload;
    }
  }
  std::string big = "{";
  for (std::size_t i = 0; i <= max_inventory_items; ++i) big += (i ? ",\"i" : "\"i") + std::to_string(i) + "\":1";
  EXPECT_FALSE(decode_inventory_record(big + "}"));
  // The bound in items, as a server meets it: 4096 are taken whole, one
  // more refuses the record.
  auto record_of = [](int items) {
    std::string record = "{";
    for (int i = 0; i < items; ++i) record += (i ? ",\"i" : "\"i") + std::to_string(i) + "\":1";
    return record + "}";
  };
  const std::optional<inventory_record> full = decode_inventory_record(record_of(4096));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->size(), 4096u);
  EXPECT_EQ(entries(*full).back(), (std::pair<std::string, int>{"i4095", 1}));
  EXPECT_FALSE(decode_inventory_record(record_of(4097)));
  // The bound in bytes, written out as a server meets it: a record of
  // 256 KiB is taken, one byte more is refused.
  auto padded = [](std::size_t bytes) { return "{\"i\":1" + std::string(bytes - 7, ' ') + "}"; };
  ASSERT_EQ(padded(256 * 1024).size(), 256u * 1024);
  EXPECT_TRUE(decode_inventory_record(padded(256 * 1024)));
  EXPECT_FALSE(decode_inventory_record(padded(256 * 1024 + 1)));
}

// A record from the server while the menu is open rebuilds its entries in
// place; a damaged one changes nothing. The menu stays open on its cursor,
// and a later choice is a place in the new list.
TEST_F(menus_test, OpenInventoryFollowsTheServersRecords) {
  g.mapname = "main";
  g.inv = {{"pistol", 1}, {"bandage", 3}};
  std::vector<std::string> before, after_record, after_damaged;
  std::vector<std::pair<std::string, int>> inv_after_damaged;
  script({act([&] { before = item_texts(); }),
          keys({SDLK_DOWN}),
          act([&] {
            server_.send(19, R"({"rifle": 1, "pistol": 1, "bandage": 2})");
            apply_next(19);
            after_record = item_texts();
          }),
          act([&] {
            server_.send(19, R"({"rifle": "many"})");
            apply_next(19);
            after_damaged = item_texts();
            inv_after_damaged.assign(g.inv.begin(), g.inv.end());
          }),
          keys({SDLK_DOWN}), keys({SDLK_RETURN})});
  open_inventory();
  EXPECT_EQ(before, (std::vector<std::string>{"pistol: You have 1.", "bandage: You have 3."}));
  const std::vector<std::string> refreshed = {"rifle: You have 1.", "pistol: You have 1.", "bandage: You have 2."};
  EXPECT_EQ(after_record, refreshed);
  EXPECT_EQ(after_damaged, refreshed);
  EXPECT_EQ(inv_after_damaged, (std::vector<std::pair<std::string, int>>{{"rifle", 1}, {"pistol", 1}, {"bandage", 2}}));
  EXPECT_EQ(g.invpos, 2);  // Down twice from the first entry, in the new list
  EXPECT_EQ(sent(), (std::vector<std::string>{"xplay invopen", "xplay invclose"}));
  EXPECT_TRUE(speech_.wait_for("Inventory menu. You have 2 items."));
}

// A record that comes while a server menu runs inside the inventory menu
// leaves the server menu's entries alone; the inventory menu shows it once
// it runs again.
TEST_F(menus_test, RecordDuringAMenuInsideTheInventory) {
  g.mapname = "lobby";
  g.inv = {{"pistol", 1}};
  std::vector<std::string> in_server_menu, back_in_inventory;
  script({act([&] {
            script({act([&] {
                       server_.send(19, R"({"rope": 2})");
                       apply_next(19);
                       in_server_menu = item_texts();
                     }),
                     keys({SDLK_RETURN}), idle(), idle(), act([&] { back_in_inventory = item_texts(); })});
            serverside_menu("shop", "Shop", "Buy<buy<true\tSell<sell<true");
          })});
  open_inventory();
  EXPECT_EQ(in_server_menu, (std::vector<std::string>{"Buy", "Sell"}));
  EXPECT_EQ(back_in_inventory, std::vector<std::string>{"rope: You have 2."});
  EXPECT_EQ(sent(), std::vector<std::string>{"shop buy"});
}

// With the menu closed a record changes only the inventory; an empty
// record empties it.
TEST_F(menus_test, ClosedInventoryTakesTheRecordOnly) {
  g.invmenu = false;
  gm.m.reset(true);
  gm.m.add_item_tts("yes", "yes");
  server_.send(19, R"({"rope": 2})");
  apply_next(19);
  EXPECT_EQ((std::vector<std::pair<std::string, int>>(g.inv.begin(), g.inv.end())),
            (std::vector<std::pair<std::string, int>>{{"rope", 2}}));
  EXPECT_EQ(item_texts(), std::vector<std::string>{"yes"});
  server_.send(19, "{}");
  apply_next(19);
  EXPECT_TRUE(g.inv.empty());
}

// Where the menu opens and what it tells the server.
TEST_F(menus_test, InventoryMenuOpeningAndClosing) {
  struct row {
    std::string map;
    bool items;
    std::vector<frame> frames;
    std::vector<std::string> requests;
    std::string spoken;  // "" when nothing need be said
    int invpos;
  };
  const std::vector<row> rows = {
      {"jail", true, {}, {}, "", 7},
      {"jail", false, {}, {}, "", 7},
      {"main", false, {}, {}, "No items", 7},
      {"jailhouse", true, {keys({SDLK_ESCAPE})}, {"xplay invopen", "xplay invclose"}, "", 7},
      {"lobby", true, {keys({SDLK_END}), keys({SDLK_RETURN})}, {}, "", 1},
      {"lobby2", true, {keys({SDLK_RETURN})}, {"xplay invopen", "xplay invclose"}, "", 0},
  };
  for (const row& r : rows) {
    g.mapname = r.map;
    g.invpos = 7;
    g.inv.clear();
    if (r.items) g.inv = {{"pistol", 1}, {"bandage", 3}};
    speech_.clear();
    bool ran = false;
    script(r.frames);
    every_frame = [&] { ran = true; };
    open_inventory();
    EXPECT_EQ(ran, !r.frames.empty()) << r.map;
    EXPECT_EQ(sent(), r.requests) << r.map;
    EXPECT_EQ(g.invpos, r.invpos) << r.map;
    if (!r.spoken.empty()) {
      EXPECT_TRUE(speech_.wait_for(r.spoken)) << r.map;
    }
    if (ran) {
      EXPECT_EQ(gm.m.enter_sound, "invclose.ogg");
      EXPECT_EQ(gm.m.open_sound, "invopen.ogg");
    }
  }
}

// Every opening draws its click sound anew from the six.
TEST_F(menus_test, InventoryClickSoundIsOneOfSix) {
  g.mapname = "lobby";
  g.inv = {{"pistol", 1}};
  std::set<std::string> sounds;
  for (int i = 0; i < 200 && sounds.size() < 6; ++i) {
    script({keys({SDLK_ESCAPE})});
    open_inventory();
    sounds.insert(gm.m.click_sound);
  }
  EXPECT_EQ(sounds, (std::set<std::string>{"category1.ogg", "category2.ogg", "category3.ogg", "category4.ogg",
                                           "category5.ogg", "category6.ogg"}));
}

// Left and Right draw the focused item into a hand; a weapon current in
// both hands is let go by the other one.
TEST_F(menus_test, InventoryKeysDrawIntoEitherHand) {
  struct row {
    std::string what;
    std::vector<SDL_Keycode> keys;
    bool focused = true;
    bool reloading = false;
    std::vector<std::string> requests;
    std::vector<std::string> weapons;
    int w;
    std::vector<std::string> weapons2;
    int w2;
  };
  // The inventory's first item is "ak"; hand 1 holds punch, knife (current),
  // hand 2 feet, ak (current in the rows that say so).
  const std::vector<row> rows = {
      {"Left draws a gun", {SDLK_LEFT}, true, false, {"draw ak"}, {"punch", "knife", "ak"}, 2, {"feet"}, 0},
      {"Right draws a gun", {SDLK_RIGHT}, true, false, {"draw2 ak"}, {"punch", "knife"}, 1, {"feet", "ak"}, 1},
      {"both in one frame", {SDLK_LEFT, SDLK_RIGHT}, true, false, {"draw ak", "draw2 ak", "unequip"},
       {"punch", "knife", "ak"}, 0, {"feet", "ak"}, 1},
      {"not while reloading", {SDLK_LEFT, SDLK_RIGHT}, true, true, {}, {"punch", "knife"}, 1, {"feet"}, 0},
      {"nothing focused", {SDLK_LEFT, SDLK_RIGHT}, false, false, {}, {"punch", "knife"}, 1, {"feet"}, 0},
  };
  g.mapname = "lobby";
  gm.guns = {"ak", "knife"};
  for (const row& r : rows) {
    g.inv = {{"ak", 1}, {"bandage", 3}};
    g.weapons = {"punch", "knife"};
    g.w = 1;
    g.weapons2 = {"feet"};
    g.w2 = 0;
    g.reloading = r.reloading;
    g.drawing = false;
    std::vector<frame> frames;
    if (!r.focused) frames.push_back(act([] { gm.m.position = -1; }));
    frames.push_back(keys(r.keys));
    frames.push_back(idle());
    script(frames);
    open_inventory();
    EXPECT_EQ(sent(), r.requests) << r.what;
    EXPECT_EQ(g.weapons, r.weapons) << r.what;
    EXPECT_EQ(g.w, r.w) << r.what;
    EXPECT_EQ(g.weapons2, r.weapons2) << r.what;
    EXPECT_EQ(g.w2, r.w2) << r.what;
  }
}

// Refusals: not a gun, the hand's current weapon; drawing the weapon that
// the other hand holds makes that hand let go.
TEST_F(menus_test, InventoryDrawRefusalsAndTheOtherHand) {
  struct row {
    std::string item;
    SDL_Keycode key;
    std::vector<std::string> requests;
    int w;
    int w2;
  };
  const std::vector<row> rows = {
      {"bandage", SDLK_LEFT, {}, 1, 1},
      {"knife", SDLK_LEFT, {}, 1, 1},   // hand 1's current weapon
      {"ak", SDLK_RIGHT, {}, 1, 1},     // hand 2's current weapon
      {"ak", SDLK_LEFT, {"draw ak", "unequip2"}, 2, 0},
      {"knife", SDLK_RIGHT, {"draw2 knife", "unequip"}, 0, 2},
  };
  g.mapname = "lobby";
  gm.guns = {"ak", "knife"};
  for (const row& r : rows) {
    g.inv = {{r.item, 1}};
    g.weapons = {"punch", "knife"};
    g.w = 1;
    g.weapons2 = {"feet", "ak"};
    g.w2 = 1;
    g.reloading = false;
    g.drawing = false;
    speech_.clear();
    script({keys({r.key}), idle()});
    open_inventory();
    EXPECT_EQ(sent(), r.requests) << r.item;
    EXPECT_EQ(g.w, r.w) << r.item;
    EXPECT_EQ(g.w2, r.w2) << r.item;
    if (!r.requests.empty()) {
      EXPECT_TRUE(speech_.wait_for(r.item)) << r.item;
    }
  }
}

// Backspace drops the focused item (Shift: all of them), unless the player
// cannot act: mid-air is said, the lobby, zombie mode and a player who
// cannot move are silent.
TEST_F(menus_test, InventoryDropAndItsRefusals) {
  struct row {
    bool can_move, falling, jumping, zombie;
    std::string map;
    Uint16 mod;
    bool refusal_said;
    std::vector<std::string> requests;
  };
  const std::vector<row> rows = {
      {true, false, false, false, "main", KMOD_NONE, false, {"dropitem bandage"}},
      {true, false, false, false, "main", KMOD_LSHIFT, false, {"dropall bandage"}},
      {true, true, false, false, "main", KMOD_NONE, true, {}},
      {true, false, true, true, "lobby", KMOD_NONE, true, {}},
      {false, true, true, false, "main", KMOD_NONE, false, {}},
      {true, false, false, false, "lobby", KMOD_NONE, false, {}},
      {true, false, false, true, "main", KMOD_NONE, false, {}},
  };
  // The fall's and the jump's own steps (a tile each 90 ms and 50 ms) are
  // not what is tried here; on a loaded machine a falling or jumping row
  // would move the player, and the next row would start a fall.
  g.falltime = 1e9;
  g.jumptime = 1'000'000'000;
  for (const row& r : rows) {
    g.inv = {{"bandage", 3}};
    g.can_move = r.can_move;
    g.falling = r.falling;
    g.jumping = r.jumping;
    g.zombie = r.zombie;
    g.mapname = r.map;
    speech_.clear();
    frame drop = keys({SDLK_BACKSPACE});
    drop.mod = r.mod;
    script({drop, idle()});
    open_inventory();
    const auto lines = speech_.lines();
    const bool said = std::find(lines.begin(), lines.end(), "you can not drop an item right now!") != lines.end();
    EXPECT_EQ(said, r.refusal_said) << r.map << " falling " << r.falling;
    std::vector<std::string> requests = sent();
    std::erase_if(requests, [](const std::string& t) { return t.starts_with("xplay "); });
    EXPECT_EQ(requests, r.requests) << r.map << " falling " << r.falling;
  }
}
