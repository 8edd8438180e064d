#pragma once

struct netmessage;

// Channel 1: a sound name, one blank, then the chat text. The sound plays,
// then the text (blanks and all) goes to "General_Chats".
void chat_line(const netmessage& msg);

// Channel 2: the whole message goes to "misc".
void misc_text(const netmessage& msg);
