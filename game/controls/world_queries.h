#pragma once

// What the key handlers ask of the world's lower modules: directions, the
// map, the inventory, the language, and the per-frame upkeep of moving
// sounds, signs and doors. (Interim: answered here until those modules land.)

#include <string>

#include "engine/world/vector.h"

class player;
class timer;

int getdir(int facing);
int turnleft(int direction, int angle = 45);
int turnright(int direction, int angle = 45);
std::string dir_to_string(int direction);
vector move(double x, double y, double z, int degrees, int);
double get_3d_distance(double x1, double y1, double z1, double x2, double y2, double z2);

std::string get_tile_at(double x, double y, double z);
std::string get_staircase_at(double x, double y, double z);
void move_player(int direction);
void playstep();

int get_item_count(const std::string& name);
std::string translate(const std::string& text);

void msoundloop();
void signloop();
void doorcheckloop();

// The zone announcement after a walk step.
void announce_zone();
// The auto-tracking beep timer of another player.
timer& autotrack_timer_of(player& other);
