// Editing map lines with the server, typed map lines and map texts, and the
// server's yes/no question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_module.h"
#include "game/menus/server_menu_stack.h"
#include "globals/globals.h"
#include "tests/builder/builder_fixture.h"

using namespace buildertest;
using namespace menutest;

namespace {

std::vector<std::string> offered;

frame note_offered() {
  return act([] {
    offered.clear();
    for (const auto& i : gm.m.items) offered.push_back(i.name);
  });
}

}  // namespace

// The line menus offer the text's lines ("owner:" lines only for deleting)
// and name the chosen line back whole; backing out sends nothing.
TEST_F(builder_test, LineMenusNameTheChosenLine) {
  const std::string lines = "a=1\nzone:0:1:0:1:0:1:owner:anna\nmenueditline b=2 c";
  struct row {
    std::string keyword;
    std::vector<frame> keys_after;
    std::vector<std::string> offered;
    std::vector<std::string> requests;
  };
  const std::vector<row> rows = {
      {"menueditline", {keys({SDLK_RETURN})}, {"a=1", "menueditline b=2 c"}, {"editlinemenu a=1"}},
      {"menueditline", {keys({SDLK_DOWN}), keys({SDLK_RETURN})}, {"a=1", "menueditline b=2 c"},
       {"editlinemenu menueditline b=2 c"}},
      {"menueditline", {keys({SDLK_ESCAPE})}, {"a=1", "menueditline b=2 c"}, {}},
      {"menudeleteline", {keys({SDLK_DOWN}), keys({SDLK_RETURN})},
       {"a=1", "zone:0:1:0:1:0:1:owner:anna", "menueditline b=2 c"}, {"deleteline zone:0:1:0:1:0:1:owner:anna"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.keyword + " " + std::to_string(r.keys_after.size()));
    std::vector<frame> frames = {note_offered()};
    frames.insert(frames.end(), r.keys_after.begin(), r.keys_after.end());
    EXPECT_EQ(run_message(r.keyword + " " + lines, {}, frames), r.requests);
    EXPECT_EQ(offered, r.offered);
  }
  EXPECT_TRUE(speech_.wait_for("Select a line"));
  // No lines: nothing to choose, nothing sent.
  EXPECT_TRUE(run_message("menudeleteline", {}, {}).empty());
}

// A line's new value goes back joined to the server's description; "back"
// and an empty answer send nothing.
TEST_F(builder_test, EditLineSendsTheNewValue) {
  const std::string prompt = "Enter the new value for this line";
  EXPECT_EQ(run_message("editline zone 3 name editline x", {{prompt, "New: name"}}),
            std::vector<std::string>{
                "editlineSPLITS_THE_PARTS_OF_EDITLINE zone 3 name editline xSPLITS_THE_PARTS_OF_EDITLINENew: name"});
  EXPECT_TRUE(run_message("editline zone 3", {escape_at(prompt)}).empty());
  speech_.clear();
  EXPECT_TRUE(run_message("editline back", {}).empty());
  EXPECT_TRUE(run_message("editline", {}).empty()) << "dropped";
  EXPECT_TRUE(speech_.lines().empty()) << "no prompt";
}

// "addline" asks for a whole line; "editmap" offers the server's map text
// for editing and sends what the builder leaves. Backing out sends and says
// nothing.
TEST_F(builder_test, TypedLinesAndMapTexts) {
  EXPECT_EQ(run_message("addline", {{"Enter the new LINE", "platform:0:5:0:5:0:0:grass"}}),
            std::vector<std::string>{"addline platform:0:5:0:5:0:0:grass"});
  // The text comes as the entry's start: Enter sends it unchanged, typing
  // adds to it.
  EXPECT_EQ(run_message("editmap zone:0:1:0:1:0:0:editmap here", {{"map text", ""}}),
            std::vector<std::string>{"editmap zone:0:1:0:1:0:0:editmap here"});
  EXPECT_EQ(run_message("editmap a", {{"map text", "b"}}), std::vector<std::string>{"editmap ab"});
  speech_.clear();
  EXPECT_TRUE(run_message("addline", {escape_at("Enter the new LINE")}).empty());
  EXPECT_TRUE(run_message("editmap a", {escape_at("map text")}).empty());
  const auto said = speech_.lines();
  EXPECT_EQ(std::count(said.begin(), said.end(), "canceled"), 0);
}

// The server's question: the answer goes back; after a no (or backing out)
// the server menu the question came from is shown again, the earlier ones
// staying on the stack.
TEST_F(builder_test, ServerQuestionAnswersAndGoesBack) {
  struct row {
    std::string message;
    std::vector<frame> answer;
    std::vector<server_menu_entry> stack;
    std::vector<std::string> requests;
    std::string intro;
  };
  const server_menu_entry earlier{"shop", "Shop", "Buy<buy<true", 0};
  const server_menu_entry later{"garage", "Garage", "Car<car<true\tBike<bike<true", 1};
  const std::vector<row> rows = {
      {"yesno Sell the car?", {keys({SDLK_RETURN})}, {earlier, later}, {"yesno yes"}, "Sell the car?"},
      // The re-opened menu comes back at its cursor (the bike). The frame
      // that runs as the question closes gives its keys to the question's
      // own pump.
      {"yesno Sell the car?", {keys({SDLK_DOWN}), keys({SDLK_RETURN}), idle(), keys({SDLK_RETURN})}, {earlier, later},
       {"yesno no", "mpacket garage", "mitems Car<car<true\tBike<bike<true", "garage bike"}, "Sell the car?"},
      {"yesno Sell the yesno car? yesno ", {keys({SDLK_ESCAPE})}, {}, {"yesno no"}, "Sell the car? "},
      {"yesno", {keys({SDLK_RETURN})}, {}, {"yesno yes"}, "yesno"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.message + " " + std::to_string(r.answer.size()));
    clear_server_menus();
    for (const auto& e : r.stack) push_server_menu(e);
    speech_.clear();
    EXPECT_EQ(run_message(r.message, {}, r.answer), r.requests);
    EXPECT_EQ(speech_.lines().front(), r.intro);
    if (r.requests.size() > 1) {
      ASSERT_GE(g.p1.size(), 1u);
      EXPECT_EQ(g.p1.front(), "shop") << "the earlier menu stays";
    }
  }
}
