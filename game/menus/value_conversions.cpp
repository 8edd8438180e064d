/*
 * Numbers are left wholly to string_to_number, while truth words are compared after lowering ASCII
 * letters by hand, independent of the locale.
 */
#include "game/menus/value_conversions.h"

#include "engine/util/variable_management.h"

double stn(const std::string& n) { return string_to_number(n); }

std::optional<bool> strtobool(const std::string& b) {
  std::string lowered = b;
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lowered == "true") return true;
  if (lowered == "false") return false;
  return std::nullopt;
}
