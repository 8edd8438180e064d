#include "game/world/sources.h"

void sourcecheckloop() {}
void destroy_all_sources() {}
void pause_all_sources() {}
void resume_all_sources() {}
