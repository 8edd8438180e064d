#pragma once

#include <cstddef>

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
// A menu far beyond any a server describes (a list of every player of a
// busy server holds a few thousand entries) is refused whole, with one
// line on stderr: a "launchmenu" message of more bytes than this, or with
// more entries (TAB-separated pieces of its items, empty ones included).
inline constexpr std::size_t max_launchmenu_bytes = std::size_t{8} << 20;
inline constexpr std::size_t max_launchmenu_entries = 100'000;
void launchmenu(const netmessage& msg);
void notify(const netmessage& msg);
