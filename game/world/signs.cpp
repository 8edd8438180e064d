#include "game/world/signs.h"

void signcheck() {}
void signloop() {}
