#pragma once

#include <SDL.h>

#include <string>

// Opens the game window with `caption` (starting SDL's video, events and
// joystick parts when needed), or gives the open window that caption and
// shows it. Returns false, with one line on stderr and the reason in
// SDL_GetError(), when no window can be made; also when SDL, asked for no
// driver in particular, finds no display and would fall back to one
// without a screen or keyboard.
bool show_game_window(const std::string& caption);
// True while the game window has the input focus.
bool is_game_window_active();
// The game window and its drawing surface; nullptr while there is none.
SDL_Window* game_window();
SDL_Surface* game_screen();
// Closes the game window (SDL itself stays up).
void close_game_window();

// Shows SDL's error message box, titled `title`, with `text` and waits
// until the player answers it. The text is shown as fit_error_box_text gives it. On X11 SDL
// puts the box up from a child process, which now and then fails on a busy
// display: it is tried a few times. False, with SDL's reason in
// SDL_GetError(), when no box could be shown.
bool show_error_box(const std::string& text, const std::string& title = "Error!");
// `text` as a message box can show it on a small screen: wrapped at blanks
// into short lines (a longer word is cut), its own line breaks kept, and
// cut to a few dozen lines ("..." last) when longer.
std::string fit_error_box_text(const std::string& text);

// Puts `text` on the system clipboard; false when there is no clipboard
// (no video).
bool clipboard_copy_text(const std::string& text);
// The clipboard's text, "" when empty or unavailable.
std::string clipboard_read_text();

// Returns after `ms` milliseconds. The window stays responsive meanwhile;
// the events that arrive stay queued for the next process_events().
void delay(int ms);
// While on, delay() also returns as soon as SDL's queue holds a press of
// Escape or a request to close the window; that event stays queued for the
// next process_events(). For waits the player may cut short.
void set_delay_escapable(bool on);
