#include "engine/world/inventory.h"

int step_position(int, int, int) { return -1; }
