#pragma once

struct netmessage;

// "mapdata <map text>": loads the map; once the map is ready, the player
// falls when nothing is underfoot and the zone is announced.
void mapdata(const netmessage& msg);
// "move x y z": puts the player there.
void forced_move(const netmessage& msg);
// "play_s name": a plain sound; the first name holding "welcome" marks the
// map ready.
void play_s(const netmessage& msg);
// "play_s2 name": a plain sound at volume -25.
void play_s2(const netmessage& msg);
// "zombie": zombie mode with its claw, unless the map is a zombie map.
void zombie_mode(const netmessage& msg);
