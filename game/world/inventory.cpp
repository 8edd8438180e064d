#include "game/world/inventory.h"

void cycle_inv(int) {}
void useitem() {}
void dropitem(const std::string&, bool) {}
void set_favoriitem() {}
void set_favoriitem2() {}
int get_item_count(const std::string&) { return 0; }
std::string current_item() { return {}; }
