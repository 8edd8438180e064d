#pragma once

// Which menu object was reset last: the front-end's set-up call prepares
// that one, since it is always called right after the reset.

namespace sorvel {
class menu;
}

namespace sorvel::detail {

void remember_reset(menu* m);
// Called when a menu goes away, so a dangling object is never prepared.
void forget_menu(menu* m);
menu* last_reset();

}  // namespace sorvel::detail
