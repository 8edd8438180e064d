#pragma once

#include <string>

// Speaks `text` through speech-dispatcher without waiting for it to be
// heard. `interrupt` cuts off what is still being spoken; without it the
// text is queued after it. `remember` makes the text the one that
// last_spoken_text() gives. An empty text speaks nothing (with `interrupt`
// it silences the speech under way).
//
// When KALVORA_SPEECH_LOG names a file, every text is appended to it as one
// line instead (line breaks and tabs inside a text become blanks); a text
// spoken without `interrupt` is followed on its line by speech_log_queued_mark.
//
// Callable from any thread.
void speak(const std::string& text, bool interrupt = true, bool remember = true);
// A number is read as that number.
void speak(long long number, bool interrupt = true, bool remember = true);

// The last text given to speak() with `remember`; empty before any.
std::string last_spoken_text();

// Silences the speech under way.
void stop_speech();

// Ends the log's line of a text that waits for the speech before it. The
// tab is the mark's own: the log turns a tab in a text into a blank.
inline constexpr const char* speech_log_queued_mark = "\t(queued)";
