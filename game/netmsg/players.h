#pragma once

struct netmessage;

// Other players joining: "online x y z name map rate" (announced),
// "online2 ..." (silent), "forcespawn x y z map name [rate]" (silent).
void online(const netmessage& msg);
void online2(const netmessage& msg);
void forcespawn(const netmessage& msg);

// Other players leaving: "offline x y z name map" (announced) and
// "offline2 x y z name" (silent). The player's own name ends the match.
void offline(const netmessage& msg);
void offline2(const netmessage& msg);

// "door_at" with eleven fields: a door of the map.
void door_at(const netmessage& msg);
