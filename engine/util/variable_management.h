#pragma once

#include <string>
#include <vector>

// Text helpers. Lengths and positions count characters: a UTF-8 sequence is
// one character, a byte that is not valid UTF-8 counts as one character.

// The pieces of `text` between the occurrences of `separator` (the whole
// separator, any length: "{}[]" splits only at "{}[]"), in order, empty
// pieces kept: "a,,b" at "," gives "a", "", "b"; "" gives one empty piece;
// an empty separator gives the whole text as one piece. The third argument
// is accepted for the callers' sake and changes nothing.
std::vector<std::string> string_split(const std::string& text, const std::string& separator,
                                      bool full_separator = true);

// Replaces `find` by `replacement`: every occurrence when `all` is true,
// only the first when false. An empty `find` changes nothing.
std::string string_replace(const std::string& text, const std::string& find,
                           const std::string& replacement, bool all);

// The character position (from 0) of the occurrence-th occurrence (1 is the
// first) of `part` in `text`; -1 when there is none, when `part` is empty or
// when occurrence is below 1.
int string_contains(const std::string& text, const std::string& part, int occurrence = 1);

int string_len(const std::string& text);
// The first / last `count` characters (the whole text when it is shorter,
// "" for a count of 0 or less).
std::string string_left(const std::string& text, int count);
std::string string_right(const std::string& text, int count);
// The text without its first `count` characters.
std::string string_trim_left(const std::string& text, int count);

// True when the text is one or more of the digits 0 to 9 and nothing else;
// false for "".
bool string_is_digits(const std::string& text);

// The number a text holds: an optional sign, decimal digits with an optional
// fraction and exponent ("12", "-3", "4.25", "1e3"), surrounding blanks
// ignored. Anything else ("", "abc", "12a", "nan", "inf", "0x10", a value
// out of range) is no number: std::invalid_argument is thrown, so a caller
// that converts server fields can drop the message.
double string_to_number(const std::string& text);
