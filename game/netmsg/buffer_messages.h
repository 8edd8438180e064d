#pragma once

#include "game/netmsg/netloop.h"

// Texts the server files in the player's message buffers, and the menus it
// describes ("launchmenu").
void pm(const netmessage& msg);
void friend_message(const netmessage& msg);
void killn(const netmessage& msg);
void mapmessage(const netmessage& msg);
void groupmessage(const netmessage& msg);
void groupnotification(const netmessage& msg);
void communitymessage(const netmessage& msg);
void communitynotification(const netmessage& msg);
void nearinfo(const netmessage& msg);
void matchmessage(const netmessage& msg);
void itemmessage(const netmessage& msg);
void teammessage(const netmessage& msg);
void adminmessage(const netmessage& msg);
void launchmenu(const netmessage& msg);
void notify(const netmessage& msg);
