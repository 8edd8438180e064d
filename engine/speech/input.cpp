#include "engine/speech/input.h"

#include <SDL.h>

#include <cstdio>
#include <utility>

#include "engine/input/events.h"
#include "engine/speech/miscellaneous.h"
#include "engine/speech/speech.h"
#include "engine/speech/text_screen.h"

namespace {

constexpr int idle_wait_ms = 10;

std::function<void()>& prompt_frame() {
  static std::function<void()> frame;
  return frame;
}

int open_prompts = 0;

// A character spoken alone: a blank would be silence.
std::string spoken_form(const std::string& chars) { return chars == " " ? "space" : chars; }

// Pasted text stays on one line and holds no control characters.
std::string pasteable(const std::string& raw) {
  std::string out;
  for (char c : raw) {
    if (c == '\r' || c == '\n') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
      out += c;
    }
  }
  return out;
}

// Removes and returns the last UTF-8 character of `text`.
std::string pop_character(std::string& text) {
  std::size_t start = text.size();
  while (start > 0) {
    --start;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) break;
  }
  std::string removed = text.substr(start);
  text.erase(start);
  return removed;
}

class prompt_session {
 public:
  prompt_session(const std::string& prompt, const std::string& initial, bool password)
      : prompt_(prompt), text_(initial), password_(password), had_text_input_(SDL_IsTextInputActive()) {
    SDL_StartTextInput();
  }
  ~prompt_session() {
    if (!had_text_input_) SDL_StopTextInput();
    show_text_screen("");
    consume_events();
  }

  void show() const { show_text_screen(prompt_ + "\n" + (password_ ? std::string(characters(), '*') : text_)); }
  void echo(const std::string& what) const {
    if (!password_) speak(spoken_form(what));
  }

  // Applies one event; true once the prompt is over (result in `done`).
  bool take(const SDL_Event& e, std::string& done) {
    if (e.type == SDL_QUIT) return done = "", true;
    if (e.type == SDL_TEXTINPUT) {
      text_ += e.text.text;
      echo(e.text.text);
      show();
      return false;
    }
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) show();
    if (e.type != SDL_KEYDOWN) return false;
    const SDL_Keycode key = e.key.keysym.sym;
    // Only a new press ends the prompt: the auto-repeat of an Enter still
    // held from the prompt before would answer this one unasked.
    const bool new_press = e.key.repeat == 0;
    if (new_press && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) return done = text_, true;
    if (new_press && key == SDLK_ESCAPE) return done = "", true;
    if (key == SDLK_BACKSPACE && !text_.empty()) {
      echo(pop_character(text_));
      show();
    } else if (key == SDLK_v && (e.key.keysym.mod & KMOD_CTRL)) {
      const std::string pasted = pasteable(clipboard_read_text());
      if (pasted.empty()) return false;
      text_ += pasted;
      echo(pasted);
      show();
    } else if ((key == SDLK_UP || key == SDLK_DOWN) && !password_) {
      speak(text_.empty() ? prompt_ : text_);
    }
    return false;
  }

 private:
  std::size_t characters() const {
    std::size_t n = 0;
    for (char c : text_)
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
  }

  std::string prompt_;
  std::string text_;
  bool password_;
  bool had_text_input_;
};

}  // namespace

void set_prompt_frame(std::function<void()> frame) { prompt_frame() = std::move(frame); }

bool prompt_open() { return open_prompts > 0; }

prompt_hold::prompt_hold() { ++open_prompts; }
prompt_hold::~prompt_hold() { --open_prompts; }

std::string get_input(const std::string& prompt, const std::string& initial, bool password) {
  speak(prompt);
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    std::fprintf(stderr, "text prompt without a keyboard: %s\n", prompt.c_str());
    return "";
  }
  const prompt_hold open;
  prompt_session session(prompt, initial, password);
  session.show();
  std::string result;
  for (;;) {
    process_events();
    for (const SDL_Event& e : lastevents())
      if (session.take(e, result)) return result;
    // Copied: the frame may replace itself.
    if (auto frame = prompt_frame()) {
      // The pump waits while nothing happens, as under an open menu.
      frame();
    } else if (lastevents().empty()) {
      wait_for_event(idle_wait_ms);
    }
  }
}
