#pragma once

#include <SDL.h>

#include <string>

namespace testsupport {

// Starts SDL with the dummy video driver (video, events, joystick) for as
// long as the object lives.
class sdl_session {
 public:
  sdl_session();
  ~sdl_session();
  sdl_session(const sdl_session&) = delete;
  sdl_session& operator=(const sdl_session&) = delete;
};

// Events pushed onto SDL's queue exactly as real ones arrive.
void push_key_down(SDL_Keycode key, Uint16 mod = KMOD_NONE);
void push_key_up(SDL_Keycode key, Uint16 mod = KMOD_NONE);
// Down, then up.
void push_key(SDL_Keycode key, Uint16 mod = KMOD_NONE);
// Down, then up, on the physical key `at`: a keyboard layout that puts
// `key` on another key than a US keyboard does.
void push_key_at(SDL_Keycode key, SDL_Scancode at);
void push_text(const std::string& text);
// button: SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT ...
void push_mouse_button(Uint8 button, bool down, int x = 0, int y = 0);
void push_mouse_motion(int x, int y, int xrel, int yrel);
// Positive y scrolls up.
void push_wheel(int y);
void push_window_focus(bool gained);

// A virtual joystick attached through SDL for as long as the object lives.
class virtual_joystick {
 public:
  virtual_joystick(int axes = 2, int buttons = 12, int hats = 1);
  ~virtual_joystick();
  virtual_joystick(const virtual_joystick&) = delete;
  virtual_joystick& operator=(const virtual_joystick&) = delete;

  int device_index() const { return device_index_; }
  SDL_JoystickID instance_id() const;
  void set_hat(int hat, Uint8 value);  // SDL_HAT_UP, SDL_HAT_LEFT, ...
  void set_button(int button, bool down);
  void set_axis(int axis, Sint16 value);

 private:
  int device_index_ = -1;
  SDL_Joystick* joystick_ = nullptr;  // opened so values can be set
};

}  // namespace testsupport
