#pragma once

#include <charconv>
#include <cmath>
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

#include "net/exchange.h"

// Requests to the game server are texts: a keyword, then the arguments,
// each after a single blank. Every request of the game module is written
// with request_text, so numbers read the same in every request:
//   - a whole value is written without a fraction: 12, -3 (also 12.0);
//   - any other value as the shortest text that reads back to the same
//     double: 0.1, 2.5, 1e-07.
//   request_text("spawn_player", 3.0, 7.5, 0, "main", "anna", 48000)
//     == "spawn_player 3 7.5 0 main anna 48000"
//   send_request(request_text("aimmode", g.aim_mode));

inline std::string number_text(double value) {
  char buffer[400];
  std::to_chars_result result;
  if (std::isfinite(value) && value == std::trunc(value)) {
    if (value == 0) value = 0;  // no "-0"
    result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
  } else {
    result = std::to_chars(buffer, buffer + sizeof buffer, value);
  }
  return std::string(buffer, result.ptr);
}

template <std::integral T>
std::string number_text(T value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "1" : "0";
  } else {
    return std::to_string(value);
  }
}

namespace request_text_detail {
inline void append(std::string& out, std::string_view text) { out += text; }
inline void append(std::string& out, const char* text) { out += text; }
inline void append(std::string& out, const std::string& text) { out += text; }
template <class T>
  requires std::is_arithmetic_v<T>
void append(std::string& out, T value) {
  out += number_text(value);
}
}  // namespace request_text_detail

template <class... Args>
std::string request_text(std::string_view keyword, const Args&... args) {
  std::string out(keyword);
  ((out += ' ', request_text_detail::append(out, args)), ...);
  return out;
}

// Sends a request to the server: one reliable packet on channel 0. Returns
// false when it could not be sent (no connection); the callers that must
// not fail on that ignore it. The login sends its requests the same way.
using net::send_request;
