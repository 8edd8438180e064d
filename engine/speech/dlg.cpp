#include "engine/speech/dlg.h"

#include <SDL.h>

#include <cstdio>

#include "engine/input/events.h"
#include "engine/speech/speech.h"
#include "engine/speech/text_screen.h"

namespace {

// Longest wait for the next event while nothing happens.
constexpr int dialog_idle_wait_ms = 10;

// Said and shown after the message, as a screen reader names a message
// box's button: the player hears how the message is closed.
constexpr const char* close_hint = "OK button: Enter or Escape closes this message.";

bool window_needs_redraw() {
  for (const SDL_Event& e : lastevents())
    if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
      return true;
  return false;
}

}  // namespace

void dlg(const std::string& text) {
  speak(text);
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    // No keyboard can reach us: nothing could ever dismiss the message.
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  // Queued behind the text, and not what a repeat of the last line says.
  speak(close_hint, false, false);
  const std::string shown = text + "\n\n" + close_hint;
  show_text_screen(shown);
  for (;;) {
    process_events();
    if (key_pressed(SDLK_RETURN) || key_pressed(SDLK_KP_ENTER) || key_pressed(SDLK_ESCAPE) || quit_requested()) break;
    if (key_pressed(SDLK_UP) || key_pressed(SDLK_DOWN) || key_pressed(SDLK_LEFT) || key_pressed(SDLK_RIGHT)) speak(text);
    if (window_needs_redraw()) show_text_screen(shown);
    if (lastevents().empty()) wait_for_event(dialog_idle_wait_ms);
  }
  show_text_screen("");
  consume_events();
}

void report_problem(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  speak(text);
  show_text_screen(text);
}
