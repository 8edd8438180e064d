#pragma once

// Shows the message of the day from the game's web site when its text
// changed since it was last shown on this computer.
void getmotd();
