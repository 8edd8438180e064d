#include "game/world/moving_sounds.h"

void createmsound(const std::string&, const std::string&, double, double, double,
                  const std::string&, double) {}
void updatemsound(const std::string&, double, double, double, double) {}
void destroymsound(const std::string&) {}
void destroy_all_msounds() {}
void msoundloop() {}
