#pragma once

#include <functional>
#include <string>

// A modal text prompt in the game window. The prompt is spoken, typed
// characters are spoken as they are typed, Backspace deletes the last
// character and speaks it, Up or Down read the text so far, Ctrl+V pastes
// the clipboard. Enter returns the text; Escape (or closing the window)
// returns "". `initial` is the text the entry starts with. With `password`
// nothing typed is spoken and the window shows stars.
std::string get_input(const std::string& prompt, const std::string& initial = "", bool password = false);

// The work of each turn of an open prompt besides its own keys: during a
// match, the world's housekeeping (the server's messages, the sounds, the
// other players), so the match goes on while the player types. None by
// default. The keys stay the prompt's.
void set_prompt_frame(std::function<void()> frame);

// True while a text prompt is open, or a series of questions that a
// prompt_hold keeps together as one (a form answered field by field).
bool prompt_open();

// Counts as an open prompt for as long as it lives.
class prompt_hold {
 public:
  prompt_hold();
  ~prompt_hold();
  prompt_hold(const prompt_hold&) = delete;
  prompt_hold& operator=(const prompt_hold&) = delete;
};
