#pragma once

#include <string>

// Replaces every byte sequence of `text` that is not well-formed UTF-8
// (stray continuation bytes, truncated or overlong sequences, surrogates,
// code points above U+10FFFF) with U+FFFD, one per maximal bad subpart.
// Valid text comes back unchanged.
std::string valid_utf8(std::string text);
