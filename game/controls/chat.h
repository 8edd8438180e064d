#pragma once

#include <string>

#include "game/controls/kalvoraloop.h"

// Chat keys: each asks for a text with a prompt and hands a typed text to
// a message thread of its own, which may translate it and then sends it
// once. A failure inside a thread ends that thread alone.

// F4 with builder or administrator rights: administrator chat (ends the
// frame after the prompt).
frame_step admin_message(const std::shared_ptr<frame_closure>& closure);
// K: reply to the last private message.
frame_step reply_message(const std::shared_ptr<frame_closure>& closure);
// J while not spectating and not in the lobby: team message (ends the
// frame after the prompt).
frame_step team_message(const std::shared_ptr<frame_closure>& closure);
// The equals key with builder or administrator rights: a server command
// line, sent by the frame itself (ends the frame after the prompt).
frame_step command_line(const std::shared_ptr<frame_closure>& closure);
// Backslash without Shift: map message (ends the frame after the prompt).
frame_step map_message(const std::shared_ptr<frame_closure>& closure);
// Apostrophe: with Alt the group's and with Shift+Alt the community's
// online list; without Alt the group message, with Shift the community
// message.
frame_step group_keys(const std::shared_ptr<frame_closure>& closure);
// Slash: with Shift the server's online list; without it the public chat
// line.
frame_step public_chat(const std::shared_ptr<frame_closure>& closure);

// The quote action of a message buffer: the public chat prompt opens with
// the message in quotation marks and a blank after it, for the player's
// reply; what the line holds when Enter is pressed goes out as a chat line.
// Escape, or an emptied line, sends nothing.
void quote_in_chat(std::string message);

// Starts a message thread: it translates `text` when sent messages are to
// be translated, then sends `prefix` + text on `channel`. Nobody waits for
// it; everything it needs is copied into it.
void start_message_thread(std::string prefix, int channel, std::string text);
