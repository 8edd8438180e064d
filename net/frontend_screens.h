#pragma once

// The front-end screens the player meets outside a match. They run inside
// the game module's top-level loop: choosing "log in" may end in a match,
// and a new login is started by throwing unwind_to_login, which that loop
// catches.

// Main menu: log in, create an account, account settings, the player's
// settings, readme, exit.
// Returns when the player chooses exit (or leaves with Escape).
void mainmenu();

// The account screen: edit user name, password and e-mail (saved with
// g.writeprefs), log in (throws unwind_to_login), back (returns).
void login_settings();

// Reads the readme (readme.txt in the program folder) line by line as a
// menu; returns when the player leaves it.
void readmemenu();
