#pragma once

// The map text the map benchmarks load: elements of every kind over a
// square world.

#include <random>
#include <string>

namespace testsupport {

inline constexpr int side = 1000;

// A 1,000 x 1,000 map of 10,000 elements: one ground platform, rooms and
// floors, walls, stairs, zones of many sizes and acoustic areas.
inline std::string generated_map(int elements) {
  std::mt19937 rng(7);
  auto coord = [&](int span) { return static_cast<int>(rng() % (side - span)); };
  std::string text = "platform:0:999:0:999:0:0:grass\n";
  const char* surfaces[] = {"wood", "stone", "metal", "carpet", "sand"};
  for (int i = 1; i < elements; ++i) {
    const int kind = i % 20;
    const int span = kind < 12 ? 1 + static_cast<int>(rng() % 10) : 1 + static_cast<int>(rng() % 100);
    const int x = coord(span), y = coord(span), z = static_cast<int>(rng() % 4);
    const std::string box = std::to_string(x) + ":" + std::to_string(x + span) + ":" +
                            std::to_string(y) + ":" + std::to_string(y + span) + ":" +
                            std::to_string(z) + ":" + std::to_string(z + (kind < 12 ? 0 : 5));
    if (kind < 10) text += "platform:" + box + ":" + surfaces[i % 5] + "\n";
    else if (kind < 12) text += "wall:" + box + ":wallbrick\n";
    else if (kind < 13) text += "staircase:" + box + ":stone:y\n";
    else if (kind < 18) text += "zone:" + box + ":zone " + std::to_string(i) + "\n";
    else if (kind < 19) text += "reverb:" + box + ":1:1:0.32:0.89:1.49:0.83:0.05:0.007:1.26:0.011:0.994:0\n";
    else text += "ignore_amb:" + box + "\n";
  }
  return text;
}

}  // namespace testsupport
