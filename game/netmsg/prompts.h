#pragma once

#include "game/netmsg/netloop.h"

// The server's prompts and dialogs: a line of text asked of the player,
// the match's team roster, a player's voice volume.
void input(const netmessage& msg);
void matchteammenu(const netmessage& msg);
void voicechatvolume(const netmessage& msg);
