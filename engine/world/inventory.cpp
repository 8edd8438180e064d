/*
 * Wraps a list position round either end.
 */
#include "engine/world/inventory.h"

int step_position(int pos, int size, int direction) {
  if (size <= 0) return -1;
  if (pos < 0 || pos >= size) return direction == 1 ? 0 : size - 1;
  // Adding size avoids a negative remainder: back from 0 of 5 gives 4.
  return direction == 1 ? (pos + 1) % size : (pos - 1 + size) % size;
}
