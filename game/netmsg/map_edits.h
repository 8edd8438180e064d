#pragma once

#include "game/netmsg/netloop.h"

// The server's piecewise edits of the loaded map (channel 4), the ticket
// views, and the inventory categories.
void addzone(const netmessage& msg);
void removezone(const netmessage& msg);
void updatezone(const netmessage& msg);
void addplatform(const netmessage& msg);
void removeplatform(const netmessage& msg);
void updateplatform(const netmessage& msg);
void viewticket(const netmessage& msg);
void viewticket2(const netmessage& msg);
void ticketcreate(const netmessage& msg);
void invcat(const netmessage& msg);
