#include "engine/speech/miscellaneous.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/input/events.h"

namespace {

constexpr int window_width = 640;
constexpr int window_height = 480;
// delay() looks at the window this often.
constexpr std::chrono::milliseconds delay_step{10};

SDL_Window* the_window = nullptr;
Uint32 the_window_id = 0;

}  // namespace

SDL_Window* game_window() {
  // Gone with SDL_Quit, also when SDL has been started again since.
  if (the_window && (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetWindowFromID(the_window_id) != the_window))
    the_window = nullptr;
  return the_window;
}

SDL_Surface* game_screen() {
  SDL_Window* window = game_window();
  return window ? SDL_GetWindowSurface(window) : nullptr;
}

bool show_game_window(const std::string& caption) {
  // The game draws only into the window's own surface (a few lines of
  // text): on X11 SDL would otherwise back that surface with an OpenGL
  // texture, and loading and starting the GL driver (a software one on a
  // machine without a GPU) is most of the window's start-up. The player's
  // SDL_FRAMEBUFFER_ACCELERATION still decides when set.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "window: cannot start video: %s\n", SDL_GetError());
    return false;
  }
  // A missing controller layer leaves the game playable from the keyboard.
  if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
    std::fprintf(stderr, "window: no joystick support: %s\n", SDL_GetError());
  if (SDL_Window* window = game_window()) {
    SDL_SetWindowTitle(window, caption.c_str());
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    return true;
  }
  the_window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, window_width, window_height, SDL_WINDOW_SHOWN);
  if (!the_window) {
    std::fprintf(stderr, "window: cannot open the game window: %s\n", SDL_GetError());
    return false;
  }
  the_window_id = SDL_GetWindowID(the_window);
  // Making the drawing surface now: on X11, SDL replaces the window the
  // first time its surface is made, and a key pressed during that swap
  // would reach no window.
  SDL_GetWindowSurface(the_window);
  set_window_focused((SDL_GetWindowFlags(the_window) & SDL_WINDOW_INPUT_FOCUS) != 0);
  return true;
}

void close_game_window() {
  if (SDL_Window* window = game_window()) SDL_DestroyWindow(window);
  the_window = nullptr;
}

bool is_game_window_active() { return game_window() && window_focused(); }

bool show_error_box(const std::string& text) {
  constexpr int attempts = 3;
  for (int attempt = 1;; ++attempt) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error!", text.c_str(), nullptr) == 0) return true;
    if (attempt == attempts) return false;
    SDL_Delay(200);
  }
}

bool clipboard_copy_text(const std::string& text) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string clipboard_read_text() {
  if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return "";
  char* raw = SDL_GetClipboardText();
  std::string text = raw ? raw : "";
  SDL_free(raw);
  return text;
}

void delay(int ms) {
  // The real clock, not the timers' (which tests may drive by hand).
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return;
    // Lets the window system see that the game is alive; the events stay
    // queued for the game's next pump, so a key pressed now is not lost.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_PumpEvents();
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, delay_step));
  }
}
