#pragma once

#include <string>

// A whole number in decimal text with an optional sign and nothing else
// ("90", "-3", "+7"); std::invalid_argument for anything else ("", "9.5",
// "12a") and std::out_of_range beyond long long.
long long to_whole(const std::string& text);
