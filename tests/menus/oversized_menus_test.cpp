// Menus the server sends past the bounds on entries and bytes, while a
// server menu is open: refused in one stderr line, the open menu and the
// match going on as before; a menu at both bounds still opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_module.h"
#include "game/menus/menu_depth.h"
#include "game/menus/server_menu.h"
#include "game/netmsg/buffer_messages.h"
#include "globals/globals.h"
#include "tests/menus/menus_fixture.h"

using namespace menutest;

namespace {

std::vector<std::string> oversized_menu_names() {
  std::vector<std::string> out;
  for (const auto& i : gm.m.items) out.push_back(i.name);
  return out;
}

// `count` entries "E<e<true", TAB-separated.
std::string oversized_menu_entries(std::size_t count) {
  std::string out;
  out.reserve(count * 9);
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0) out += '\t';
    out += "E<e<true";
  }
  return out;
}

// The requests sent since the last call, each cut to its first 40 bytes:
// a failure must not print a menu of megabytes.
std::vector<std::string> oversized_menu_requests(std::vector<std::string> requests) {
  for (std::string& r : requests) {
    if (r.size() > 40) r = r.substr(0, 40) + "... (" + std::to_string(r.size()) + " bytes)";
  }
  return requests;
}

std::size_t oversized_menu_count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST_F(menus_test, MenusPastTheBoundsAreRefusedAndTheMatchGoesOn) {
  struct row {
    std::string what;
    std::string message;
    std::string refusal;  // the stderr line's own words
  };
  const std::string big = "launchmenu Big big ";
  // A message of exactly `bytes` bytes: `head`, filler, then `tail`.
  auto sized = [](const std::string& head, const std::string& tail, std::size_t bytes) {
    return head + std::string(bytes - head.size() - tail.size(), 'A') + tail;
  };
  const std::string over_bytes = "refused a menu of " + std::to_string(max_launchmenu_bytes + 1) + " bytes";
  const std::string over_entries = "refused a menu of " + std::to_string(max_launchmenu_entries + 1) + " entries";
  const std::vector<row> rows = {
      {"one entry more than the bound", big + oversized_menu_entries(max_launchmenu_entries + 1), over_entries},
      {"only separators, one more than the bound", big + std::string(max_launchmenu_entries, '\t'), over_entries},
      {"one entry making the message a byte longer than the bound",
       sized(big, "<big<true", max_launchmenu_bytes + 1), over_bytes},
      {"a title making it a byte longer", sized("launchmenu ", " big Big<big<true", max_launchmenu_bytes + 1),
       over_bytes},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<std::string> during;
    int position_during = -2, depth_during = -1;
    std::string err;
    script({idle(), keys({SDLK_DOWN}), idle(), act([&] {
              testing::internal::CaptureStderr();
              server_.send(0, r.message);
              apply_next(0);
              err = testing::internal::GetCapturedStderr();
              during = oversized_menu_names();
              position_during = gm.m.position;
              depth_during = open_menu_depth();
            }),
            keys({SDLK_RETURN})});
    serverside_menu("outer", "Outer", "One<one<true\tTwo<two<true");
    EXPECT_EQ(oversized_menu_count(err, r.refusal), 1u) << err.substr(0, 500);
    EXPECT_EQ(oversized_menu_count(err, "\n"), 1u) << err.substr(0, 500);
    EXPECT_TRUE(during == (std::vector<std::string>{"one", "two"})) << during.size() << " entries";
    EXPECT_EQ(position_during, 1);
    EXPECT_EQ(depth_during, 1);  // only the outer menu
    // The Down before it and the Enter after it chose in the outer menu.
    EXPECT_EQ(oversized_menu_requests(sent()), (std::vector<std::string>{"outer two"}));
  }
  // The next menu the server sends, at both bounds, opens and answers.
  std::string at_bounds = big + oversized_menu_entries(max_launchmenu_entries - 1) + '\t';
  at_bounds = sized(at_bounds, "<last<true", max_launchmenu_bytes);
  std::size_t shown = 0;
  script({act([&] { shown = gm.m.items.size(); }), keys({SDLK_END}), keys({SDLK_RETURN})});
  server_.send(0, at_bounds);
  apply_next(0);
  EXPECT_EQ(shown, max_launchmenu_entries);
  EXPECT_EQ(oversized_menu_requests(sent()), (std::vector<std::string>{"big last"}));
}
