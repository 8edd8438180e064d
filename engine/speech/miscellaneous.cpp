#include "engine/speech/miscellaneous.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/input/events.h"

namespace {

constexpr int window_width = 640;
constexpr int window_height = 480;
// delay() looks at the window this often.
constexpr std::chrono::milliseconds delay_step{10};

SDL_Window* the_window = nullptr;
Uint32 the_window_id = 0;

// SDL sizes a simple message box to its longest line and its number of
// lines, and never wraps: a long line made the box wider than the screen
// and put its start off it. At these limits it fits a 640x480 screen.
constexpr size_t box_columns = 56;
constexpr size_t box_lines = 24;

bool utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t columns(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !utf8_continuation(c); }));
}

// The byte length of the first `count` characters of `text`.
size_t prefix_bytes(std::string_view text, size_t count) {
  size_t i = 0;
  for (size_t seen = 0; i < text.size(); ++i) {
    if (!utf8_continuation(text[i]) && seen++ == count) break;
  }
  return i;
}

// `paragraph` (no line breaks) as lines of at most box_columns characters,
// broken at blanks; a longer word is cut.
void wrap_paragraph(std::string_view paragraph, std::vector<std::string>& lines) {
  std::string line;
  // Whether `line` has no word yet (a leading blank is an empty word, kept
  // as indentation).
  bool fresh = true;
  size_t start = 0;
  while (start <= paragraph.size()) {
    size_t end = paragraph.find(' ', start);
    if (end == std::string_view::npos) end = paragraph.size();
    std::string_view word = paragraph.substr(start, end - start);
    start = end + 1;
    for (;;) {
      const size_t used = fresh ? 0 : columns(line) + 1;
      if (used + columns(word) <= box_columns) {
        if (!fresh) line += ' ';
        line += word;
        fresh = false;
        break;
      }
      if (!fresh) {
        lines.push_back(std::move(line));
        line.clear();
        fresh = true;
        continue;
      }
      const size_t cut = prefix_bytes(word, box_columns);
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
  }
  lines.push_back(std::move(line));
}

// SDL falls back to a driver without any screen or keyboard when no window
// system answers: the game would then wait for keys that can never come.
// Such a driver chosen on purpose (SDL_VIDEODRIVER, as the tests do) is
// the chooser's business.
bool fell_back_to_no_display() {
  const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (chosen && *chosen) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
}

}  // namespace

std::string fit_error_box_text(const std::string& text) {
  std::vector<std::string> lines;
  std::string_view rest = text;
  for (;;) {
    const size_t end = rest.find('\n');
    wrap_paragraph(rest.substr(0, end), lines);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  if (lines.size() > box_lines) {
    lines.resize(box_lines - 1);
    lines.emplace_back("...");
  }
  std::string fitted;
  for (const std::string& line : lines) {
    if (!fitted.empty()) fitted += '\n';
    fitted += line;
  }
  return fitted;
}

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
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::fprintf(stderr, "window: cannot start video: %s\n", SDL_GetError());
      return false;
    }
    if (fell_back_to_no_display()) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      SDL_SetError("there is no display to open the game window on (DISPLAY and WAYLAND_DISPLAY are not set, "
                   "or their display cannot be reached)");
      std::fprintf(stderr, "window: %s\n", SDL_GetError());
      return false;
    }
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

bool show_error_box(const std::string& text, const std::string& title) {
  constexpr int attempts = 3;
  const std::string fitted = fit_error_box_text(text);
  for (int attempt = 1;; ++attempt) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), fitted.c_str(), nullptr) == 0) return true;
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

namespace {

bool escapable = false;

// Whether SDL's queue holds a press of Escape or a request to close the
// window (left there for the game's next pump).
bool escape_or_close_queued() {
  if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return true;
  const int count = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
  if (count <= 0) return false;
  std::vector<SDL_Event> keys(static_cast<std::size_t>(count));
  const int got = SDL_PeepEvents(keys.data(), count, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
  return std::any_of(keys.begin(), keys.begin() + std::max(got, 0), [](const SDL_Event& e) {
    return e.key.keysym.sym == SDLK_ESCAPE && e.key.repeat == 0;
  });
}

}  // namespace

void set_delay_escapable(bool on) { escapable = on; }

void delay(int ms) {
  // The real clock, not the timers' (which tests may drive by hand).
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return;
    // Lets the window system see that the game is alive; the events stay
    // queued for the game's next pump, so a key pressed now is not lost.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
      SDL_PumpEvents();
      if (escapable && escape_or_close_queued()) return;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, delay_step));
  }
}
