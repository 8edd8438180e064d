#pragma once

#include <string>

// Whether a field can stand for a coordinate of a positional sound: what is
// left after every "." and every "-" is removed is one or more digits. It
// lets some texts through that are no number ("1-2", "1..2"); the caller's
// own conversion decides about those.
bool is_sound_number(const std::string& text);
