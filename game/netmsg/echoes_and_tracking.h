#pragma once

#include "game/netmsg/netloop.h"

// Texts the server has the client send back, range sounds and tracking.
void echo(const netmessage& msg);
void echocommand(const netmessage& msg);
void playrange(const netmessage& msg);
void trackobj(const netmessage& msg);
