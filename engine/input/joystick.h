#pragma once

#include <SDL.h>

#include <cstdint>
#include <set>
#include <utility>

// The game controller: the first SDL joystick, opened when one is attached
// and let go when it is removed (checked at every pump). With no device, a
// negative or unknown button, hat or axis, every question answers false,
// (0, 0) or 0.
class joystick_wrapper {
 public:
  joystick_wrapper();
  ~joystick_wrapper();
  joystick_wrapper(const joystick_wrapper&) = delete;
  joystick_wrapper& operator=(const joystick_wrapper&) = delete;

  // The button went down / up in the latest pump.
  bool button_pressed(int button);
  bool button_released(int button);
  // The button is held / not held.
  bool button_down(int button);
  bool button_up(int button);
  // Hat position as (x, y): (0, 1) up, (0, -1) down, (-1, 0) left,
  // (1, 0) right, (0, 0) centred.
  std::pair<int, int> get_hat(int hat);
  // Axis position from -1 to 1.
  double get_axis(int axis);

  bool connected();
  int button_count();
  int hat_count();
  int axis_count();

 private:
  void sync();
  bool open_first();
  void close();

  SDL_Joystick* device_ = nullptr;
  SDL_JoystickID id_ = -1;
  static constexpr std::uint64_t never_synced = ~std::uint64_t{0};
  std::uint64_t synced_pump_ = never_synced;
  // Without a device SDL is asked for one only when a joystick arrived
  // since the last asking, when that asking must be repeated, or when it
  // was long ago.
  std::uint64_t seen_arrivals_ = 0;
  std::uint64_t asked_pump_ = 0;
  bool ask_again_ = true;
  std::set<int> pressed_;
  std::set<int> released_;
};
