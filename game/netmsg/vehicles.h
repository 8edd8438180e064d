#pragma once

#include "game/netmsg/netloop.h"

// Vehicles, sounds placed anywhere on the map, the parachute, the server's
// name lists, the settings menu and web links.
void motorspawn(const netmessage& msg);
void motorunspawn(const netmessage& msg);
void distsound(const netmessage& msg);
void distpitchsound(const netmessage& msg);
void parachute_start(const netmessage& msg);
void parachute_stop(const netmessage& msg);
void weaponlist(const netmessage& msg);
void gunlist(const netmessage& msg);
void nomudtileslist(const netmessage& msg);
void opensettings(const netmessage& msg);
void openlink(const netmessage& msg);
