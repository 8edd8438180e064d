#pragma once

struct netmessage;

// Channel 3: "name x y z map pitch". Played in 3-D around the listener
// when the map is the player's own; anything else is dropped.
void positional_sound(const netmessage& msg);
