/*
 * Feeds SDL with made-up input. The keyboard, text, mouse and window functions fill an SDL_Event
 * and pass it to push, which queues it and throws on an error. The joystick takes another path: a
 * setter stores a value in the virtual device, and an update has SDL turn the change into an
 * event. Both need a live sdl_session, which starts the SDL subsystems and shuts them down at its
 * end.
 */
#include "tests/support/sdl_input.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testsupport {

sdl_session::sdl_session() {
  // The final 0 keeps a driver already set in the environment, so dummy is only the default. This
  // must come before SDL_Init, which reads the variable.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_JOYSTICK) != 0)
    throw std::runtime_error(std::string("SDL_Init: ") + SDL_GetError());
}

sdl_session::~sdl_session() { SDL_Quit(); }

namespace {

void push(SDL_Event& e) {
  // A negative result is an error. 0 means an event filter dropped the event, and that passes
  // without a throw.
  if (SDL_PushEvent(&e) < 0) throw std::runtime_error(std::string("SDL_PushEvent: ") + SDL_GetError());
}

void push_key_event(Uint32 type, SDL_Keycode key, Uint16 mod, SDL_Scancode at = SDL_SCANCODE_UNKNOWN) {
  SDL_Event e{};
  e.type = type;
  e.key.type = type;
  e.key.timestamp = SDL_GetTicks();
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  // SDL_SCANCODE_UNKNOWN means no physical key was given, so the scancode is looked up from the
  // key in the current layout. push_key_at gives its own, which lets sym and scancode disagree.
  e.key.keysym.scancode = at != SDL_SCANCODE_UNKNOWN ? at : SDL_GetScancodeFromKey(key);
  e.key.keysym.mod = mod;
  push(e);
}

}  // namespace

void push_key_down(SDL_Keycode key, Uint16 mod) { push_key_event(SDL_KEYDOWN, key, mod); }
void push_key_up(SDL_Keycode key, Uint16 mod) { push_key_event(SDL_KEYUP, key, mod); }

void push_key(SDL_Keycode key, Uint16 mod) {
  push_key_down(key, mod);
  push_key_up(key, mod);
}

void push_key_at(SDL_Keycode key, SDL_Scancode at) {
  push_key_event(SDL_KEYDOWN, key, KMOD_NONE, at);
  push_key_event(SDL_KEYUP, key, KMOD_NONE, at);
}

void push_text(const std::string& text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.type = SDL_TEXTINPUT;
  e.text.timestamp = SDL_GetTicks();
  // Copies at most one byte less than the array holds, so longer text is cut: with SDL2's 32-byte
  // array, 40 bytes become 31.
  std::strncpy(e.text.text, text.c_str(), sizeof(e.text.text) - 1);
  push(e);
}

void push_mouse_button(Uint8 button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.type = e.type;
  e.button.timestamp = SDL_GetTicks();
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  push(e);
}

void push_mouse_motion(int x, int y, int xrel, int yrel) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.type = SDL_MOUSEMOTION;
  e.motion.timestamp = SDL_GetTicks();
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = xrel;
  e.motion.yrel = yrel;
  push(e);
}

void push_wheel(int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.type = SDL_MOUSEWHEEL;
  e.wheel.timestamp = SDL_GetTicks();
  e.wheel.y = y;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  push(e);
}

void push_window_focus(bool gained) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.type = SDL_WINDOWEVENT;
  e.window.timestamp = SDL_GetTicks();
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  push(e);
}

virtual_joystick::virtual_joystick(int axes, int buttons, int hats) {
  device_index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
  if (device_index_ < 0) throw std::runtime_error(std::string("SDL_JoystickAttachVirtual: ") + SDL_GetError());
  joystick_ = SDL_JoystickOpen(device_index_);
  if (!joystick_) throw std::runtime_error(std::string("SDL_JoystickOpen: ") + SDL_GetError());
}

virtual_joystick::~virtual_joystick() {
  if (joystick_) SDL_JoystickClose(joystick_);
  SDL_JoystickDetachVirtual(device_index_);
}

// Button, axis and hat events carry this id in `which`, not the device index.
SDL_JoystickID virtual_joystick::instance_id() const { return SDL_JoystickInstanceID(joystick_); }

void virtual_joystick::set_hat(int hat, Uint8 value) {
  SDL_JoystickSetVirtualHat(joystick_, hat, value);
  // The call above only stores the value. The update compares it with the last known state and
  // queues the event.
  SDL_JoystickUpdate();
}

void virtual_joystick::set_button(int button, bool down) {
  SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
  SDL_JoystickUpdate();
}

void virtual_joystick::set_axis(int axis, Sint16 value) {
  SDL_JoystickSetVirtualAxis(joystick_, axis, value);
  SDL_JoystickUpdate();
}

}  // namespace testsupport
