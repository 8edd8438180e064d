// The window toolkit is no part of the game module's start: its libraries
// come in with the toolkit's own module, the first time a dialog needs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "game/startup/module_load.h"
#include "globals/globals.h"
#include "tests/e2e/desktop.h"

namespace {

// Whether a file whose path holds `name` is mapped into this process.
bool mapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(name) != std::string::npos) return true;
  return false;
}

}  // namespace

// This test program links the game module as the program does, so what the
// module brings in at start is mapped before any test runs.
TEST(toolkit_module, loaded_on_first_need_only) {
  EXPECT_FALSE(mapped("libwx_")) << "the window toolkit came in with the game module";
  EXPECT_FALSE(mapped("libgtk-3")) << "the toolkit's GTK came in with the game module";

  e2e::virtual_display display;
  ASSERT_TRUE(display.started()) << display.error();
  const char* before = std::getenv("DISPLAY");
  const std::string kept = before ? before : "";
  setenv("DISPLAY", display.name().c_str(), 1);

  wxApp* app = toolkit_application();
  ASSERT_NE(app, nullptr) << "the toolkit's module did not load or start (see stderr)";
  EXPECT_EQ(g.app, app);
  EXPECT_TRUE(mapped("libkalvora_toolkit.so"));
  EXPECT_TRUE(mapped("libwx_gtk3u_core"));
  EXPECT_EQ(toolkit_application(), app) << "the toolkit is started once";

  if (before)
    setenv("DISPLAY", kept.c_str(), 1);
  else
    unsetenv("DISPLAY");
}
