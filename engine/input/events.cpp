#include "engine/input/events.h"

#include <functional>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <thread>
#include <unordered_set>

namespace {

// Enough for any real frame; a flood beyond it is taken by the next pumps
// instead of stalling this one.
constexpr int max_events_per_pump = 4096;
// A wheel event that reports more steps than this is treated as this many.
constexpr int max_wheel_steps = 10;
// How a wheel step and the side buttons appear in lastevents().
constexpr Uint8 wheel_up_button = 4;
constexpr Uint8 wheel_down_button = 5;
constexpr Uint8 side_button_offset = 2;  // X1 (4) -> 6, X2 (5) -> 7

// The longest idle wait of a pump (unless set otherwise), and the pace
// while a key or button is held.
constexpr int default_idle_wait_ms = 10;
constexpr int held_wait_ms = 1;
// While work is waiting the frames follow each other fast; the window
// system is asked at most this often then (each asking is a round of system
// calls), and in between a pump takes what SDL already holds.
constexpr auto busy_pump_interval = std::chrono::milliseconds(1);

// The event type of wake_frame(), registered with SDL once.
std::atomic<Uint32> wake_type{0};
std::atomic<bool> wake_pending{false};

Uint32 wake_event_type() {
  Uint32 type = wake_type.load();
  if (type != 0) return type;
  static std::mutex lock;
  std::lock_guard guard(lock);
  if (wake_type.load() == 0) {
    const Uint32 registered = SDL_RegisterEvents(1);
    wake_type = registered == static_cast<Uint32>(-1) ? Uint32{SDL_USEREVENT} : registered;
  }
  return wake_type.load();
}

struct input_state {
  std::vector<SDL_Event> events;
  int scancode = SDL_SCANCODE_UNKNOWN;
  std::unordered_set<int> keys_held;
  std::vector<int> keys_pressed;
  std::vector<int> keys_released;
  std::string text;
  Uint32 buttons_held = 0;
  Uint32 buttons_pressed = 0;
  Uint32 buttons_released = 0;
  int wheel = 0;
  bool focused = false;
  bool gained = false;
  bool lost = false;
  bool quit = false;
  std::uint64_t pumps = 0;
  std::uint64_t joystick_arrivals = 0;
  bool pacing = true;
  int idle_wait_ms = default_idle_wait_ms;
  std::function<bool()> busy;
  std::chrono::steady_clock::time_point last_system_pump{};
};

input_state& state() {
  static input_state s;
  return s;
}

bool contains(const std::vector<int>& list, int key) { return std::find(list.begin(), list.end(), key) != list.end(); }

Uint32 button_bit(int button) { return button >= 1 && button <= 32 ? Uint32{1} << (button - 1) : 0; }

void begin_pump(input_state& s) {
  s.events.clear();
  s.scancode = SDL_SCANCODE_UNKNOWN;
  s.keys_pressed.clear();
  s.keys_released.clear();
  s.text.clear();
  s.buttons_pressed = 0;
  s.buttons_released = 0;
  s.wheel = 0;
  s.gained = false;
  s.lost = false;
  s.quit = false;
  ++s.pumps;
}

void take_key(input_state& s, const SDL_KeyboardEvent& k) {
  const int key = k.keysym.sym;
  if (k.type == SDL_KEYDOWN) {
    if (k.repeat) return;  // the system's auto-repeat is not a new press
    s.keys_held.insert(key);
    if (!contains(s.keys_pressed, key)) s.keys_pressed.push_back(key);
    if (s.scancode == SDL_SCANCODE_UNKNOWN) s.scancode = k.keysym.scancode;
  } else {
    s.keys_held.erase(key);
    if (!contains(s.keys_released, key)) s.keys_released.push_back(key);
  }
}

void take_button(input_state& s, SDL_Event& e) {
  const Uint32 bit = button_bit(e.button.button);
  if (e.type == SDL_MOUSEBUTTONDOWN) {
    s.buttons_held |= bit;
    s.buttons_pressed |= bit;
  } else {
    s.buttons_held &= ~bit;
    s.buttons_released |= bit;
  }
  // Readers of the event list take 4 and 5 for wheel steps.
  if (e.button.button == SDL_BUTTON_X1 || e.button.button == SDL_BUTTON_X2)
    e.button.button = static_cast<Uint8>(e.button.button + side_button_offset);
}

void take_wheel(input_state& s, const SDL_MouseWheelEvent& w) {
  int steps = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -w.y : w.y;
  steps = std::clamp(steps, -max_wheel_steps, max_wheel_steps);
  s.wheel += steps;
  for (int i = 0; i < std::abs(steps); ++i) {
    SDL_Event step{};
    step.type = SDL_MOUSEBUTTONDOWN;
    step.button.type = SDL_MOUSEBUTTONDOWN;
    step.button.timestamp = w.timestamp;
    step.button.windowID = w.windowID;
    step.button.which = w.which;
    step.button.button = steps > 0 ? wheel_up_button : wheel_down_button;
    step.button.state = SDL_PRESSED;
    step.button.clicks = 1;
    s.events.push_back(step);
  }
}

void take_window(input_state& s, const SDL_WindowEvent& w) {
  if (w.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
    s.focused = true;
    s.gained = true;
  } else if (w.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    s.focused = false;
    s.lost = true;
    // Key-up events for keys let go elsewhere never reach us: nothing may
    // stay held (a stuck movement key would walk the player on and on).
    s.keys_held.clear();
    s.buttons_held = 0;
  }
}

void take(input_state& s, SDL_Event e) {
  if (e.type == wake_event_type()) {
    wake_pending = false;
    return;
  }
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      take_key(s, e.key);
      break;
    case SDL_TEXTINPUT:
      s.text += e.text.text;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      take_button(s, e);
      break;
    case SDL_WINDOWEVENT:
      take_window(s, e.window);
      break;
    case SDL_QUIT:
      s.quit = true;
      break;
    case SDL_JOYDEVICEADDED:
      ++s.joystick_arrivals;
      break;
    default:
      break;
  }
  s.events.push_back(e);
  if (e.type == SDL_MOUSEWHEEL) take_wheel(s, e.wheel);
}

// SDL's timed wait reads the window system on entry unless a poll-cycle
// marker is queued, and again right before it blocks: two rounds of system
// calls on every idle frame where the second alone finds the same. A
// marker queued first leaves the entry reading out; the wait takes it away
// unseen (no caller is ever given one).
void skip_entry_reading() {
#if SDL_VERSION_ATLEAST(2, 0, 18)
  SDL_Event marker{};
  marker.type = SDL_POLLSENTINEL;
  SDL_PushEvent(&marker);
#endif
}

bool events_ready() {
  if (SDL_WasInit(SDL_INIT_EVENTS)) return true;
  return SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
}

std::function<void()>& quit_handler() {
  static std::function<void()> handler;
  return handler;
}

}  // namespace

void set_quit_handler(std::function<void()> handler) { quit_handler() = std::move(handler); }

void process_events() {
  input_state& s = state();
  begin_pump(s);
  // Whatever wake-up is still queued is taken below; a new one may be sent.
  wake_pending = false;
  if (!events_ready()) {
    if (s.pacing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return;
  }
  SDL_Event e;
  int taken = 0;
  const auto now = std::chrono::steady_clock::now();
  if (s.pacing && !(s.busy && s.busy())) {
    s.last_system_pump = now;
    // The wait reads the window system once before it blocks and returns
    // at once when anything is queued; it reads it again when woken, so the
    // events it leaves queued are taken below without asking the window
    // system another time (each asking is a round of system calls on an
    // idle frame).
    const bool held = !s.keys_held.empty() || s.buttons_held != 0;
    skip_entry_reading();
    if (SDL_WaitEventTimeout(&e, held ? held_wait_ms : s.idle_wait_ms)) {
      take(s, e);
      ++taken;
      while (taken < max_events_per_pump && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        take(s, e);
        ++taken;
      }
    }
  } else {
    if (!s.pacing || now - s.last_system_pump >= busy_pump_interval) {
      SDL_PumpEvents();
      s.last_system_pump = now;
    }
    while (taken < max_events_per_pump && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
      take(s, e);
      ++taken;
    }
  }
  if (s.quit && quit_handler()) quit_handler()();
}

bool key_pressed(int key) { return contains(state().keys_pressed, key); }
bool key_released(int key) { return contains(state().keys_released, key); }
// The frame asks about dozens of keys while usually none is held: that
// answer costs no hashing.
bool key_down(int key) {
  const input_state& s = state();
  return !s.keys_held.empty() && s.keys_held.count(key) != 0;
}
bool key_up(int key) { return !key_down(key); }

const std::vector<SDL_Event>& lastevents() { return state().events; }
const int& current_scancode() { return state().scancode; }
std::string typed_text() { return state().text; }

bool mouse_pressed(int button) { return (state().buttons_pressed & button_bit(button)) != 0; }
bool mouse_released(int button) { return (state().buttons_released & button_bit(button)) != 0; }
bool mouse_down(int button) { return (state().buttons_held & button_bit(button)) != 0; }
int mouse_wheel() { return state().wheel; }

bool focus_gained() { return state().gained; }
bool focus_lost() { return state().lost; }
bool window_focused() { return state().focused; }
void set_window_focused(bool focused) { state().focused = focused; }
bool quit_requested() { return state().quit; }

std::uint64_t pump_count() { return state().pumps; }
bool input_quiet() {
  const input_state& s = state();
  return s.events.empty() && s.keys_held.empty() && s.buttons_held == 0;
}
std::uint64_t joystick_arrivals() { return state().joystick_arrivals; }

void consume_events() { begin_pump(state()); }

void reset_input() {
  input_state& s = state();
  begin_pump(s);
  s.keys_held.clear();
  s.buttons_held = 0;
  s.focused = false;
  wake_pending = false;
}

void set_event_pacing(bool on) { state().pacing = on; }

void set_idle_wait(std::chrono::milliseconds wait) {
  constexpr std::chrono::milliseconds longest{std::numeric_limits<int>::max()};
  state().idle_wait_ms = wait.count() > 0 ? static_cast<int>(std::min(wait, longest).count()) : default_idle_wait_ms;
}

void wake_frame() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  // One wake-up waiting in SDL's queue is enough, however many arrive.
  if (wake_pending.exchange(true)) return;
  SDL_Event wake{};
  wake.type = wake_event_type();
  if (SDL_PushEvent(&wake) != 1) wake_pending = false;
}

void set_frame_busy_check(std::function<bool()> busy) { state().busy = std::move(busy); }
bool event_pacing() { return state().pacing; }
