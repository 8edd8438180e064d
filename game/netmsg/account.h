#pragma once

#include <string>

#include "game/netmsg/netloop.h"

// Messages that act on the connection as a whole or set facts of the
// match: another account, a server restart or shutdown, the map's name,
// the own team, a player's friend list, a file to store, the ping's answer.
void accountlogin(const netmessage& msg);
void mapname(const netmessage& msg);
void friendlist(const netmessage& msg);
void matchteam(const netmessage& msg);
void writefile(const netmessage& msg);
void pong(const netmessage& msg);
void reboot_server(const netmessage& msg);
void exiting(const netmessage& msg);

// Whether the server may have the client store a file of this name in the
// program's folder: a plain name (no folder part, no "." or ".." and no
// hidden file), no control character, and none of the program's own files.
bool server_file_name_allowed(const std::string& name);
