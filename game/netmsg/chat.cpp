/*
 * Files chat and miscellaneous messages in their buffers, playing a sound first for chat.
 */
#include "game/netmsg/chat.h"

#include "engine/util/buffer.h"
#include "engine/util/variable_management.h"
#include "game/netmsg/netloop.h"
#include "globals/globals.h"

void chat_line(const netmessage& msg) {
  if (msg.size() < 2) return;
  const std::string& sound_name = msg.fields[0];
  g.p.play_stationary(sound_name + ".ogg", false);
  // For "ding hi all" five characters go, leaving "hi all".
  add_buffer_item("General_Chats", string_trim_left(msg.message, string_len(sound_name) + 1));
}

void misc_text(const netmessage& msg) { add_buffer_item("misc", msg.message); }
