#pragma once

// OpenAL Soft's effect objects as a test sees them.

#include <vector>

#include "engine/sound/oal.h"

// Live OpenAL Soft objects, counted by asking each name in use: names are
// small numbers handed out from 1.
inline int live_slots() {
  int n = 0;
  for (ALuint id = 1; id <= 4096; ++id) n += efx.alIsAuxiliaryEffectSlot(id) ? 1 : 0;
  return n;
}
inline int live_effects() {
  int n = 0;
  for (ALuint id = 1; id <= 4096; ++id) n += efx.alIsEffect(id) ? 1 : 0;
  return n;
}

// OpenAL Soft cannot be asked what a send feeds, but it refuses to delete
// a slot that a source still feeds: a slot that survives deletion is fed
// (one that does not is gone).
inline bool fed_by_a_source(unsigned slot) {
  efx.alDeleteAuxiliaryEffectSlots(1, &slot);
  al.alGetError();
  return efx.alIsAuxiliaryEffectSlot(slot);
}

// Makes objects with `make` (alGenSources, alGenAuxiliaryEffectSlots ...)
// until OpenAL refuses one; returns the names made.
template <class Make>
std::vector<ALuint> all_left(Make make) {
  std::vector<ALuint> names;
  for (;;) {
    ALuint name = 0;
    make(1, &name);
    if (name == 0 || names.size() >= 100000) break;
    names.push_back(name);
  }
  al.alGetError();
  return names;
}
