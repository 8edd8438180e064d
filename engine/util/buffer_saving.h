#pragma once

#include <string>

// What the buffer module tells its saving (buffer_saving.cpp) as it
// changes the buffers on the frame thread.

// `text` (as kept) was appended to the buffer named `name`.
void buffer_saving_added(const std::string& name, const std::string& text);
// Something changed (items, positions, the list of buffers): a save is due.
void buffer_saving_changed();
