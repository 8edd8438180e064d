#pragma once

// The sonar: while g.sonar is 1, every 200 ms or a little more it probes
// the next of north, east, south and west, walking out from the player up
// to 20 tiles, and the first wall met sounds once from its place (its type
// name + ".ogg", pitch 200).
void sonar_step();
