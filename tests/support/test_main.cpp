// The main of every test program: a headless environment first (no real
// display, sound card or speech), then GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>

// Options the sanitizer runtimes ask for before main runs.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
extern "C" const char* __lsan_default_options() { return "suppressions=" KALVORA_LSAN_SUPPRESSIONS ":print_suppressions=0"; }

int main(int argc, char** argv) {
  // Kept when the caller set them (a person may want to hear a test).
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
