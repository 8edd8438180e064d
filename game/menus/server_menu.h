#pragma once

#include <string>

// Menus the server describes ("launchmenu <intro> <id> <items text>").
//
// serverside_menu(sndtxt, Menu, menuitems, pos) shows the menu `sndtxt`
// with the intro `Menu` on the game module's shared menu object and runs
// it, the world going on meanwhile. A choice goes back as "<id> <name>"
// (reliable, channel 0) and the menu is remembered on the server-menu
// stack; leaving it (Escape, or the entry named "back") re-opens the menu
// remembered before it, or sends "<id> back" when there is none.
//
// The items text: entries separated by TAB, each "text<name<enabled" with
// enabled "true" or "false" in any letter case (anything else leaves the
// entry unset, which the menu treats as disabled); empty entries are
// skipped, entries of fewer than three fields are left out, fields past
// the third are ignored. "", "<", "<\t\t0", "<0" and any one-character
// text show no menu.
//
// Special ids: "friendpmchoose" (the friends menu, callback friendpm),
// "notifys" (notification settings, callback notifycb), "binoculars"
// (no menu sounds, never remembered). The intro "prevmenu" resumes the
// menu where the shared object was left and is never remembered.
//
// Published on g as g.serverside_menu. Callers pass no `pos` (0) or one the
// stack remembered. A failure while the menu runs or its choice is
// reported ends the menu silently; the input events are pumped once after
// every menu that was shown.
void serverside_menu(const std::string& sndtxt, const std::string& Menu, const std::string& menuitems, int pos = 0);
