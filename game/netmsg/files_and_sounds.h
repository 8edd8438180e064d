#pragma once

#include <string>

#include "game/netmsg/netloop.h"

// Language files the server sends, the map's moving sounds, the clipboard.
void switchlang(const netmessage& msg);
void updatelang(const netmessage& msg);
void createmsound(const netmessage& msg);
void updatemsound(const netmessage& msg);
void destroymsound(const netmessage& msg);
void clip(const netmessage& msg);

// A language code names a file in "lang": letters, digits, "_" and "-",
// at most 16 of them (the empty code is allowed and names "lang/.lng").
bool language_code_allowed(const std::string& code);
