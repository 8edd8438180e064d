/*
 * Detects event pumping inside mainloop() by comparing the pump counter around it.
 */
#include "game/menus/callback_frame.h"

#include <cstdint>

#include "engine/input/events.h"
#include "game/world/mainloop.h"

bool housekeeping_kept_keys() {
  const std::uint64_t pump = pump_count();
  mainloop();
  return pump_count() == pump;
}
