#pragma once

#include <optional>
#include <string>

// A whole number in decimal text with an optional sign and nothing else
// ("90", "-3", "+7"); std::invalid_argument for anything else ("", "9.5",
// "12a") and std::out_of_range beyond long long.
long long to_whole(const std::string& text);

// The checks every place and facing the server sends goes through, in the
// login as in the match, so that none carries the game's numbers past what
// a map holds or a turn can add to.
// True when a coordinate lies no farther from 0 than a map reaches, either
// way (false for a value that is not a number).
bool within_map(double coordinate);
// A facing taken to the nearest whole degree (a half to the even one) and
// brought into 0..359 (370 is 10, -90 is 270); nothing beyond what an int
// holds.
std::optional<int> facing_in_circle(double degrees);
