#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/sdl_input.h"
#include "tests/support/speech_log.h"
#include "tests/support/temp_dirs.h"

// Start-up in a temporary program folder (the working directory) and a
// temporary application-data folder, with the shared state built on them,
// speech written to a log and waits recorded instead of waited.
class startup_test : public ::testing::Test {
 protected:
  startup_test();

  std::filesystem::path settings_folder() const { return settings_.path() / "brellworks" / "kalvora"; }

  testsupport::settings_dir settings_;
  testsupport::program_dir program_;
  testsupport::speech_log speech_;
  std::vector<int> waits_;  // every g.delay, in order
};

// The pack key the tests' sound packs are made with.
extern const char* const test_sound_key;
// Builds a sound pack of short tones named `names` in `folder` and opens it.
void open_test_pack(const std::filesystem::path& folder, const std::vector<std::string>& names,
                    double seconds = 5);
// The file names of the sounds playing on g.p, in the order they started.
std::vector<std::string> playing_on_main_pool();
