#pragma once

// The player's settings menu against the scripted server: settings written
// through the real writing into a file of the test.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/util/savedata.h"
#include "game/menus/settings_entries.h"
#include "game/menus/settings_menu.h"
#include "game/startup/preferences.h"
#include "globals/globals.h"
#include "menu/settings_menu.h"
#include "tests/menus/menus_fixture.h"
#include "tests/support/temp_dirs.h"

class settings_menu_test : public menus_test {
 protected:
  settings_menu_test() {
    g.sd = savedata((folder_ / "settings.dat").string());
    g.writeprefs = [this] {
      ++writes_;
      writeprefs();
    };
    frontend::option_menu() = settings_menu;
  }
  ~settings_menu_test() override { frontend::option_menu() = nullptr; }

  // What the settings file holds under a key now.
  nlohmann::json stored(const std::string& key) {
    savedata file((folder_ / "settings.dat").string());
    file.load();
    return file.exists(key) ? file.read(key) : nlohmann::json();
  }

  const setting_entry& entry(const std::string& name) {
    const setting_entry* e = find_setting(name);
    if (!e) throw std::runtime_error("no entry " + name);
    return *e;
  }

  int writes_ = 0;
  testsupport::temp_dir folder_;
  testsupport::program_dir program_;
};
