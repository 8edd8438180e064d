#pragma once

#include <SDL.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>

#include "tests/match/match_fixture.h"

// A match connected to the scripted server, on the map "main", with the
// keys of one frame at a time.
class keys_test : public match_test {
 protected:
  keys_test();

  // One frame with `key` pressed while the `held` keys are down (pressed
  // in a pump before it); they are released afterwards.
  void press(SDL_Keycode key, std::initializer_list<SDL_Keycode> held = {});

  // One frame without keys, then the speech log is emptied: what the world
  // says about a state a test has just set (a new zone, say) is not
  // taken for what a key says.
  void settle();

  // Whether a frame with these keys ends before its last handlers: a leave
  // confirmed beforehand is carried out only by a frame that gets there.
  // The match is reset and disconnected by a frame that gets there, so ask
  // this last.
  bool frame_ends_early(SDL_Keycode key, std::initializer_list<SDL_Keycode> held = {});
};

// Waits on a thread of its own until `line` is spoken, then acts as the
// player (pushes keys or text). Forgets what was spoken before, so only a
// new `line` counts. When the line does not come within seconds it fails
// the test and presses Escape until it is destroyed, so no prompt or menu,
// however deep, waits for ever.
class answer_when_spoken {
 public:
  answer_when_spoken(testsupport::speech_log& speech, std::string line, std::function<void()> act);
  ~answer_when_spoken();
  answer_when_spoken(const answer_when_spoken&) = delete;
  answer_when_spoken& operator=(const answer_when_spoken&) = delete;

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Typing as the player types: each character as a key and as text.
void type_text(const std::string& text);
// The text, then Enter.
std::function<void()> types(const std::string& text);
// One key.
std::function<void()> presses(SDL_Keycode key);
