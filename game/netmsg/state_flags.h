#pragma once

#include "game/netmsg/netloop.h"

// Rights, membership, voice switches, movement timings, facing, map size,
// permissions, the fall switches and two looping sounds, all owned by the
// server. Nothing here speaks, plays a new sound or answers.
void isadmin(const netmessage& msg);
void isnotadmin(const netmessage& msg);
void isbuilder(const netmessage& msg);
void isnotbuilder(const netmessage& msg);
void ingroup(const netmessage& msg);
void notingroup(const netmessage& msg);
void incommunity(const netmessage& msg);
void notincommunity(const netmessage& msg);
void enablevoicechat(const netmessage& msg);
void disablevoicechat(const netmessage& msg);
void enablevoicechat2(const netmessage& msg);
void disablevoicechat2(const netmessage& msg);
void candraw(const netmessage& msg);
void cannotdraw(const netmessage& msg);
void canjump(const netmessage& msg);
void canduck(const netmessage& msg);
void facing(const netmessage& msg);
void walktime(const netmessage& msg);
void jumptime(const netmessage& msg);
void maxwalktime(const netmessage& msg);
void maxx(const netmessage& msg);
void maxy(const netmessage& msg);
void speedup(const netmessage& msg);
void cannotexit(const netmessage& msg);
void fallstart(const netmessage& msg);
void fallstop(const netmessage& msg);
void restartmotor(const netmessage& msg);
void motorvolume(const netmessage& msg);
void flashvolume(const netmessage& msg);

// A whole number drawn evenly from [low, high].
int random_between(int low, int high);
