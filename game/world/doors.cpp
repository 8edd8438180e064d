#include "game/world/doors.h"

void spawn_door(double, double, double, double, double, double, double, const std::string&,
                const std::string&, const std::string&, const std::string&) {}
void clear_doors() {}
void doorcheckloop() {}
