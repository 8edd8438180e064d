#pragma once

#include <string>
#include <string_view>

// True when `text` is well-formed UTF-8 throughout.
bool is_utf8(std::string_view text);

// Replaces every byte sequence of `text` that is not well-formed UTF-8
// (stray continuation bytes, truncated or overlong sequences, surrogates,
// code points above U+10FFFF) with U+FFFD, one per maximal bad subpart.
// Valid text comes back unchanged.
std::string valid_utf8(std::string text);
