#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "tests/input/manual_clock.h"
#include "tests/match/match_fixture.h"
#include "tests/support/temp_dirs.h"

// A match for the in-game keys: the client connected to the scripted
// server, a clock that moves only when told (every timer of the game made
// on it), and every timer of the keys long run out. The player stands on
// the map "main" with the fists and the feet drawn.
class controls_test : protected manual_clock_first, public match_test {
 protected:
  controls_test();
  ~controls_test() override;

  // Opens a sound pack holding the game sounds the keys play, so that
  // sounds() can tell them.
  void with_sounds();

  // One frame, with the keys pushed before it (down, then up in the same
  // frame), the keys held (down before it, still down after it).
  void frame();
  void press(const std::vector<SDL_Keycode>& keys);  // pushed, then one frame
  // The clock moves on by `ms`, then one frame.
  void after(int ms) {
    clock_.advance(ms);
    frame();
  }
  void hold(SDL_Keycode key);
  void release(SDL_Keycode key);

  // Whether the last frame reached the world update.
  bool reached_world_update() const { return polls_ > polls_before_; }

  // What the server heard on channel 0 (reliable and not) since the last
  // call, in order; what was spoken; the sounds started on the main pool.
  std::vector<std::string> requests();
  std::vector<testsupport::received_packet> packets();
  std::vector<std::string> spoken();
  std::vector<std::string> sounds();

  testsupport::temp_dir pack_dir_;
  int polls_ = 0;
  int polls_before_ = 0;
  std::vector<SDL_Keycode> held_;
};

using strings = std::vector<std::string>;
