#pragma once

// In-game menus driven the way a player and the server drive them. A menu
// of the match runs the world update on every frame, and the world update
// polls the network through g.netloop: the tests put a frame script there.
// Each frame of the script pushes that frame's keys (seen by the menu's
// next pump), runs an action (the server sends something, a message is
// applied, another menu opens), or both. When the script runs out Escape is
// pressed every few frames, and a script that never lets its menus close
// fails the test, so no test hangs.

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/match/match_fixture.h"

namespace menutest {

struct frame {
  std::vector<SDL_Keycode> keys;
  std::function<void()> action;  // runs before the keys are pushed
  Uint16 mod = KMOD_NONE;        // KMOD_LSHIFT: Shift held through this frame
  // When set, the script stays on this frame, doing nothing, until it holds
  // (fails the test after testsupport::wait_limit): for a menu that comes up
  // only when a worker is done.
  std::function<bool()> until;
};

frame keys(std::vector<SDL_Keycode> k);
frame shifted(std::vector<SDL_Keycode> k);
frame act(std::function<void()> a);
frame idle();
// Waits, frame by frame, until `condition` holds.
frame wait_until(std::function<bool()> condition);
// The player types a text (a prompt open in that frame reads it).
frame type(const std::string& text);

// The names and the texts of the open menu's items, in order.
std::vector<std::string> item_names();
std::vector<std::string> item_texts();

// Thrown when a script ran far past its end (its menus never closed).
struct script_overrun {};

}  // namespace menutest

class menus_test : public match_test {
 protected:
  menus_test();

  // Installs the frame script as the world update's network poll.
  void script(std::vector<menutest::frame> frames);
  // Applies messages from the scripted server with the real dispatch until
  // one on `channel` has been applied (fails the test after 5 s).
  void apply_next(int channel);
  // The requests the server received on channel 0, in order, since the
  // last call (see match_test::requests_so_far).
  std::vector<std::string> sent() { return requests_so_far(); }

  // The message buffers hold one buffer, "all", with the one item `text`
  // focused, and the game's buffer hooks (Alt+Enter translates with the
  // buffer pair `source` to `target`).
  void one_buffer_item(const std::string& text, const std::string& source, const std::string& target);

  // Runs on every frame of every menu, before the script's step.
  std::function<void()> every_frame;
  // Fills every_frame with a log of the menus seen: "<sndtxt>@<position>"
  // in the first frame of each menu that follows a different one.
  void log_menus(std::vector<std::string>& seen);
};
