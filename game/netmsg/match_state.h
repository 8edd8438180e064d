#pragma once

#include "game/netmsg/netloop.h"

// The match state the server steers: fire mode, ambience pause, someone
// near, death, aim, sitting, rain, bike, burning sounds, walking pace,
// movement and other players' beacons.
void noweaponauto(const netmessage& msg);
void pausesources(const netmessage& msg);
void near(const netmessage& msg);
void notnear(const netmessage& msg);
void died(const netmessage& msg);
void notdied(const netmessage& msg);
void maxaim(const netmessage& msg);
void sitstart(const netmessage& msg);
void sitstop(const netmessage& msg);
void setaim(const netmessage& msg);
void rainstart(const netmessage& msg);
void rainfinishstart(const netmessage& msg);
void rainfinishstop(const netmessage& msg);
void rainvolume(const netmessage& msg);
void rainstop(const netmessage& msg);
void inbike(const netmessage& msg);
void notinbike(const netmessage& msg);
void destroymolotofburning(const netmessage& msg);
void walkmod(const netmessage& msg);
void resetwalktime(const netmessage& msg);
void stopmoving(const netmessage& msg);
void startmoving(const netmessage& msg);
void beacon(const netmessage& msg);
