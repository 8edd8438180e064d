#pragma once

// Conversions of single fields of server messages (and of server menu
// items) into the values the game works with.

#include <optional>
#include <string>
#include <utility>

// The number the text holds (whole or with a fraction), as
// string_to_number gives it; std::invalid_argument for anything else.
double stn(const std::string& n);

// true for "true", false for "false", letter case ignored; no value for
// every other text ("yes", "1", " true", ""). Callers hand the third
// result on as it is: it is never read as false.
std::optional<bool> strtobool(const std::string& b);

// Gives back the very value it is given.
template <class T>
constexpr T&& dummy(T&& d) noexcept {
  return std::forward<T>(d);
}
