#include "engine/world/door.h"

door_step advance_door(door&) { return door_step::idle; }
