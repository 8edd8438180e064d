#pragma once

struct netmessage;

// "matchwatch name": follow that player's position (spoken).
void matchwatch(const netmessage& msg);
// "matchwatchstop": stop watching and echo the message to the server.
void matchwatchstop(const netmessage& msg);
// "matchwatchstopnoserver": stop watching, nothing sent.
void matchwatchstopnoserver(const netmessage& msg);
