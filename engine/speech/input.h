#pragma once

#include <string>

// A modal text prompt in the game window. The prompt is spoken, typed
// characters are spoken as they are typed, Backspace deletes the last
// character and speaks it, Up or Down read the text so far, Ctrl+V pastes
// the clipboard. Enter returns the text; Escape (or closing the window)
// returns "". `initial` is the text the entry starts with. With `password`
// nothing typed is spoken and the window shows stars.
std::string get_input(const std::string& prompt, const std::string& initial = "", bool password = false);
