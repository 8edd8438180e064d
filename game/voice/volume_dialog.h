#pragma once

#include <string>

// The spoken dialog in which the player sets how loud one other player's
// voice is played (0 to 100, kept in g.playervolumes under that name).
// Arrows change the volume by 1, Page Up and Page Down by 10, Home and End
// go to 0 and 100; every change is spoken, stored at once and marked with
// a sound. Escape, Return or keypad Enter leave; the game goes on
// underneath (mainloop every pass). On leaving, the server menu the player
// last chose from is shown again, and a changed table is saved.
void change_voicechat_volume(const std::string& name);
