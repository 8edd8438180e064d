/*
 * Turns an announced sample rate into a usable one, with 48000 as the fallback.
 */
#include "game/netmsg/player_voice.h"

#include <limits>

#include "engine/world/player_list.h"

int voice_rate(long long announced) {
  // Tested before the cast, which could wrap a huge value into a valid rate.
  const bool fits = announced >= std::numeric_limits<int>::min() &&
                    announced <= std::numeric_limits<int>::max();
  return fits && valid_voice_samplerate(static_cast<int>(announced)) ? static_cast<int>(announced)
                                                                      : 48000;
}
