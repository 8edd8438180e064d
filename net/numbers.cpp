/*
 * Turns number text and coordinates from the server into checked values, refusing by exception,
 * false or an empty optional.
 */
#include "net/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/world/map.h"

long long to_whole(const std::string& text) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // One sign at most: "+5" is 5, "+-5" is no number.
  if (first != last && *first == '+' && first + 1 != last && first[1] != '-') ++first;
  long long value = 0;
  auto [end, error] = std::from_chars(first, last, value);
  if (error == std::errc::result_out_of_range) throw std::out_of_range("number out of range: " + text);
  // Parsing stops at the first character that is no digit, so "12a" leaves end short of last and
  // is refused.
  if (error != std::errc() || end != last || first == last) {
    throw std::invalid_argument("not a whole number: " + text);
  }
  return value;
}

bool within_map(double coordinate) { return std::fabs(coordinate) <= world_map::max_coordinate; }

std::optional<int> facing_in_circle(double degrees) {
  const double whole = std::nearbyint(degrees);
  // Written as a negated range so that NaN, which fails both comparisons, is refused before the
  // cast.
  if (!(whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())) return std::nullopt;
  const double turned = std::fmod(whole, 360.0);
  // fmod keeps the sign: -90 stays -90 and becomes 270, while 370 has already become 10.
  return static_cast<int>(turned < 0 ? turned + 360 : turned);
}
