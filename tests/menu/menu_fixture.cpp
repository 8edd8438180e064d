#include "tests/menu/menu_fixture.h"

#include "engine/input/events.h"
#include "globals/globals.h"

namespace menutest {

step keys(std::vector<SDL_Keycode> k) { return step{std::move(k), nullptr}; }
step shifted(SDL_Keycode k) {
  step s{{k}, nullptr};
  s.mod = KMOD_LSHIFT;
  return s;
}
step act(std::function<void(sorvel::menu&)> a) { return step{{}, std::move(a)}; }
step idle() { return step{}; }

void script(sorvel::menu& m, std::vector<step> steps) {
  // Keys a previous script left queued (its closing Escape) must not reach
  // this run; a controller plugged in before it must.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_JOYDEVICEADDED - 1);
  SDL_FlushEvents(SDL_JOYDEVICEADDED + 1, SDL_LASTEVENT);
  auto pending = std::make_shared<std::deque<step>>(steps.begin(), steps.end());
  // Shift stays held through the frame of a shifted step and is let go in
  // the next one, since the menu asks whether it is held after the pump.
  auto shift_held = std::make_shared<bool>(false);
  auto quiet_frames = std::make_shared<int>(0);
  m.callback = [pending, shift_held, quiet_frames](sorvel::menu& self) {
    if (*shift_held) {
      testsupport::push_key_up(SDLK_LSHIFT);
      *shift_held = false;
    }
    if (pending->empty()) {
      // A few quiet frames first: a run that is about to return must not
      // leave an Escape queued behind it.
      if (++*quiet_frames > 3) testsupport::push_key(SDLK_ESCAPE);
      return;
    }
    step next = std::move(pending->front());
    pending->pop_front();
    if (next.action) next.action(self);
    if (next.mod & KMOD_SHIFT) {
      testsupport::push_key_down(SDLK_LSHIFT, next.mod);
      *shift_held = true;
    }
    for (SDL_Keycode k : next.keys) testsupport::push_key(k, next.mod);
  };
}

menu_env::menu_env() {
  reset_globals();  // each test starts from the start values
  build_globals();
  // A pump with nothing queued returns at once: the scripted frames go fast.
  set_event_pacing(false);
}

menu_env::~menu_env() = default;

}  // namespace menutest
