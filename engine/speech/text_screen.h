#pragma once

#include <string>

// Shows `text` on the game window (white on black, wrapped to the window's
// width) when there is a window; otherwise does nothing. A missing font is
// reported once on stderr and leaves the window blank.
void show_text_screen(const std::string& text);

// Waits at most `ms` for an event to arrive, leaving it queued; used by the
// modal loops so that they do not spin while nothing happens.
void wait_for_event(int ms);
