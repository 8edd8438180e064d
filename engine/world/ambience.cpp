#include "engine/world/ambience.h"

void ambience_sources::set_sources(const std::vector<map_source>&) {}
void ambience_sources::update(SoundPool&, double, double, double, double, bool) {}
void ambience_sources::pause_all(SoundPool&) {}
void ambience_sources::resume_all(SoundPool&) {}
void ambience_sources::destroy_all(SoundPool&) {}
std::size_t ambience_sources::playing() const { return 0; }
