#pragma once

#include <string>

// A modal message: the text is spoken and shown in the game window, then
// how it is closed (a line of its own, queued behind the text), and the
// call returns when the player presses Enter or Escape (the arrow keys speak
// it again). Events keep being pumped meanwhile. Without any way to read
// the keyboard (SDL not started) the text goes to stderr and the call
// returns at once.
void dlg(const std::string& text);

// A problem the player must hear of while the game goes on: the text is
// spoken, shown in the game window (when there is one) and written to
// stderr, and the call returns at once.
void report_problem(const std::string& text);
