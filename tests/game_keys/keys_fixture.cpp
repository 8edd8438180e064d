#include "tests/game_keys/keys_fixture.h"

#include <chrono>
#include <utility>

#include "engine/input/events.h"
#include "game/controls/kalvoraloop.h"
#include "globals/globals.h"
#include "globals/unwind.h"

using namespace std::chrono_literals;
using namespace testsupport;

keys_test::keys_test() {
  g.mapname = "main";
  g.watching.clear();
}

void keys_test::press(SDL_Keycode key, std::initializer_list<SDL_Keycode> held) {
  // The modifiers go down first, in a pump of their own, as a player's
  // hands do: the frame's key is then the one that went down in it.
  for (SDL_Keycode h : held) push_key_down(h);
  if (held.size() != 0) process_events();
  push_key(key);
  kalvoraloop();
  for (SDL_Keycode h : held) push_key_up(h);
  process_events();
}

void keys_test::settle() {
  kalvoraloop();
  speech_.clear();
}

bool keys_test::frame_ends_early(SDL_Keycode key, std::initializer_list<SDL_Keycode> held) {
  g.x = true;
  g.xtimer.force(1);
  bool ended = true;
  try {
    press(key, held);
  } catch (const unwind_to_account_screen&) {
    ended = false;
  }
  g.x = false;
  return ended;
}

answer_when_spoken::answer_when_spoken(speech_log& speech, std::string line, std::function<void()> act) {
  speech.clear();
  thread_ = std::thread([this, &speech, line = std::move(line), act = std::move(act)] {
    if (speech.wait_for(line)) {
      act();
      return;
    }
    ADD_FAILURE() << "never spoken: " << line;
    // One Escape closes one menu; the test may be menus deep.
    while (!done_) {
      push_key(SDLK_ESCAPE);
      std::this_thread::sleep_for(100ms);
    }
  });
}

answer_when_spoken::~answer_when_spoken() {
  done_ = true;
  thread_.join();
}

void type_text(const std::string& text) {
  for (char c : text) {
    push_key(static_cast<SDL_Keycode>(c));
    push_text(std::string(1, c));
  }
}

std::function<void()> types(const std::string& text) {
  return [text] {
    type_text(text);
    push_key(SDLK_RETURN);
  };
}

std::function<void()> presses(SDL_Keycode key) {
  return [key] { push_key(key); };
}
