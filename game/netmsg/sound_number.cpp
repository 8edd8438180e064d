#include "game/netmsg/sound_number.h"

// The same as removing every "." and "-" and asking whether digits remain,
// in one pass and without a copy: it runs for three fields of every
// positional sound.
bool is_sound_number(const std::string& text) {
  bool digits = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c != '.' && c != '-') {
      return false;
    }
  }
  return digits;
}
