#include "engine/input/joystick.h"

#include <algorithm>

#include "engine/input/events.h"

namespace {

constexpr double axis_scale = 32767.0;
// About a second of idle frames.
constexpr std::uint64_t pumps_between_askings = 100;

}  // namespace

// Opening at once lets SDL deliver the device's events from now on.
joystick_wrapper::joystick_wrapper() { sync(); }

joystick_wrapper::~joystick_wrapper() { close(); }

void joystick_wrapper::close() {
  // After SDL_Quit the handle is gone with everything else.
  if (device_ && SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_JoystickClose(device_);
  device_ = nullptr;
  id_ = -1;
  pressed_.clear();
  released_.clear();
}

// False when a device is listed that could not be opened: the next pump
// tries again.
bool joystick_wrapper::open_first() {
  if (SDL_NumJoysticks() < 1) return true;
  device_ = SDL_JoystickOpen(0);
  if (!device_) return false;
  id_ = SDL_JoystickInstanceID(device_);
  SDL_JoystickEventState(SDL_ENABLE);
  return true;
}

// Brings the device and the per-pump button lists up to date with the
// latest pump; cheap when nothing was pumped since the last question. SDL's
// joystick part is started by whoever starts SDL (the game window, tests);
// until then there is no device.
void joystick_wrapper::sync() {
  if (!SDL_WasInit(SDL_INIT_JOYSTICK)) {
    device_ = nullptr;  // SDL_Quit took it with everything else
    id_ = -1;
    pressed_.clear();
    released_.clear();
    synced_pump_ = never_synced;
    ask_again_ = true;
    return;
  }
  const std::uint64_t pump = pump_count();
  if (pump == synced_pump_) return;
  synced_pump_ = pump;
  pressed_.clear();
  released_.clear();

  // Another device may be listed when this one goes.
  if (device_ && !SDL_JoystickGetAttached(device_)) {
    close();
    ask_again_ = true;
  }
  // Asking SDL for devices takes its joystick lock and walks its drivers:
  // an idle frame without a controller does not, until one arrives. Now
  // and then it asks all the same, in case an arrival never reached a pump.
  const bool due = ask_again_ || joystick_arrivals() != seen_arrivals_ || pump - asked_pump_ >= pumps_between_askings;
  if (!device_ && due) {
    seen_arrivals_ = joystick_arrivals();
    asked_pump_ = pump;
    ask_again_ = !open_first();
  }
  if (!device_) return;
  for (const SDL_Event& e : lastevents()) {
    if ((e.type != SDL_JOYBUTTONDOWN && e.type != SDL_JOYBUTTONUP) || e.jbutton.which != id_) continue;
    (e.type == SDL_JOYBUTTONDOWN ? pressed_ : released_).insert(e.jbutton.button);
  }
}

bool joystick_wrapper::button_pressed(int button) {
  sync();
  return device_ && button >= 0 && pressed_.count(button) != 0;
}

bool joystick_wrapper::button_released(int button) {
  sync();
  return device_ && button >= 0 && released_.count(button) != 0;
}

bool joystick_wrapper::button_down(int button) {
  sync();
  return device_ && button >= 0 && button < SDL_JoystickNumButtons(device_) && SDL_JoystickGetButton(device_, button) != 0;
}

bool joystick_wrapper::button_up(int button) {
  sync();
  return device_ && button >= 0 && button < SDL_JoystickNumButtons(device_) && SDL_JoystickGetButton(device_, button) == 0;
}

std::pair<int, int> joystick_wrapper::get_hat(int hat) {
  sync();
  if (!device_ || hat < 0 || hat >= SDL_JoystickNumHats(device_)) return {0, 0};
  const Uint8 v = SDL_JoystickGetHat(device_, hat);
  const int x = (v & SDL_HAT_RIGHT) ? 1 : (v & SDL_HAT_LEFT) ? -1 : 0;
  const int y = (v & SDL_HAT_UP) ? 1 : (v & SDL_HAT_DOWN) ? -1 : 0;
  return {x, y};
}

double joystick_wrapper::get_axis(int axis) {
  sync();
  if (!device_ || axis < 0 || axis >= SDL_JoystickNumAxes(device_)) return 0.0;
  return std::clamp(SDL_JoystickGetAxis(device_, axis) / axis_scale, -1.0, 1.0);
}

bool joystick_wrapper::connected() {
  sync();
  return device_ != nullptr;
}

int joystick_wrapper::button_count() {
  sync();
  return device_ ? std::max(0, SDL_JoystickNumButtons(device_)) : 0;
}

int joystick_wrapper::hat_count() {
  sync();
  return device_ ? std::max(0, SDL_JoystickNumHats(device_)) : 0;
}

int joystick_wrapper::axis_count() {
  sync();
  return device_ ? std::max(0, SDL_JoystickNumAxes(device_)) : 0;
}
