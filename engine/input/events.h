#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The input pump. One process_events() call takes every event waiting in
// SDL's queue; until the next call the queries below answer for exactly
// those events. Key and button state is derived from the events taken, so
// events pushed with SDL_PushEvent behave as real ones. Key numbers are SDL2
// key codes (SDLK_*), scancodes SDL2 scancodes (SDL_SCANCODE_*).

void process_events();

// The key went down in the latest pump (key repeats do not count).
bool key_pressed(int key);
// The key went up in the latest pump.
bool key_released(int key);
// The key is held.
bool key_down(int key);
// The key is not held.
bool key_up(int key);

// The events of the latest pump, in order. A wheel step also appears as a
// mouse-button-down event with button 4 (up) or 5 (down); the side buttons
// X1 and X2 appear as 6 and 7 so that they never read as wheel steps. The
// reference stays valid for the whole run (the shared state binds to it).
const std::vector<SDL_Event>& lastevents();
// The scancode of a key that went down in the latest pump, or 0
// (SDL_SCANCODE_UNKNOWN) when none did. The reference stays valid for the
// whole run.
const int& current_scancode();

// Text typed in the latest pump (UTF-8), from SDL's text-input events.
std::string typed_text();

// Mouse buttons (SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT ...).
bool mouse_pressed(int button);
bool mouse_released(int button);
bool mouse_down(int button);
// Wheel steps in the latest pump: positive turned up, negative down.
int mouse_wheel();

// The window gained or lost the input focus in the latest pump.
bool focus_gained();
bool focus_lost();
// Whether the window has the input focus, as the focus events last said
// (the window code seeds it when it creates the window).
bool window_focused();
void set_window_focused(bool focused);
// The window was asked to close (SDL_QUIT) in the latest pump.
bool quit_requested();
// What a request to close the window does (the close button, SIGINT or
// SIGTERM arrive as one): run by process_events when it takes such a
// request. Without a handler the request is only reported by
// quit_requested().
void set_quit_handler(std::function<void()> handler);

// Counts the pumps; code that keeps per-frame state compares it.
std::uint64_t pump_count();
// The latest pump brought nothing from the player: it took no event (a
// wake-up aside) and no key or mouse button is held.
bool input_quiet();
// Counts the joysticks attached so far (SDL_JOYDEVICEADDED events taken by
// the pumps, those SDL sends for the devices present at its start
// included): code that waits for a device compares it instead of asking
// SDL on every pump.
std::uint64_t joystick_arrivals();

// Forgets every key and button held, what the latest pump reported, the
// focus and a wake-up still pending, as at start: for a fresh start after
// SDL was shut down with events still queued (their key-ups never come).
// The pump count goes on, so per-frame state never mistakes a new pump for
// an old one. Pacing, the busy check and the quit handler stay as set.
void reset_input();

// Forgets what the latest pump reported (presses, releases, typed text,
// clicks, wheel steps, focus changes, the event list, the scancode) and
// counts as a new pump; what is held stays held and nothing is taken from
// SDL's queue. A modal prompt or message calls it as it returns, so that
// the keys it took for itself (the Enter that confirmed it, the Escape that
// cancelled it) do not act a second time in the frame that opened it.
void consume_events();

// When on (the default), a pump that finds the queue empty waits for an
// event, so an idle frame loop sleeps instead of keeping a core busy: up to
// 1 ms while a key or mouse button is held (held keys repeat at the frame's
// pace), otherwise up to 10 ms. An event, or a wake_frame() from another
// thread, ends the wait at once; no wait happens while the busy check says
// work is waiting.
void set_event_pacing(bool on);
bool event_pacing();
// The longest wait of an idle pump: 10 ms unless set (a wait of 0 or less
// restores that). A test lengthens it to tell a wait that something ended
// from one that ran out.
void set_idle_wait(std::chrono::milliseconds wait);

// Ends a pump's wait at once; callable from any thread (the network thread
// calls it when a message arrives). What it queues never shows in
// lastevents().
void wake_frame();
// Asked before every wait: while it answers true (network events are
// queued, say) a pump does not wait at all. Called on the pumping thread.
void set_frame_busy_check(std::function<bool()> busy);
