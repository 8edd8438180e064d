#pragma once

#include "game/netmsg/netloop.h"

// The server's word on the two weapon slots: fire interval and automatic
// fire, weapons drawn into a slot (confirmed back), the draw time, reloads,
// the chat switch and the ping.
void weapondata(const netmessage& msg);
void weapondata2(const netmessage& msg);
void weapondatafast(const netmessage& msg);
void weapondata2fast(const netmessage& msg);
void draw(const netmessage& msg);
void draw2(const netmessage& msg);
void drawsilent(const netmessage& msg);
void draw2silent(const netmessage& msg);
void drawtime(const netmessage& msg);
void reloading(const netmessage& msg);
void notreloading(const netmessage& msg);
void chatenable(const netmessage& msg);
void chatdisable(const netmessage& msg);
void ping(const netmessage& msg);
