#pragma once

// A map text with as many elements as a map may hold: `first` (a line or
// "", say a zone where the player stands), then platforms, each on bounds
// of its own, filling the rest. About 18 MB.
#include <string>

namespace testsupport {

inline std::string largest_map(const std::string& first = "") {
  constexpr int elements = 500'000;
  std::string text = first;
  text.reserve(20 << 20);
  for (int i = first.empty() ? 0 : 1; i < elements; ++i) {
    const int x = 100 + (i % 1000) * 2, y = 100 + (i / 1000) * 2;
    text += "platform:" + std::to_string(x) + ":" + std::to_string(x + 1) + ":" + std::to_string(y) + ":" +
            std::to_string(y + 1) + ":0:0:grass\n";
  }
  return text;
}

}  // namespace testsupport
