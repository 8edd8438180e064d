#pragma once

#include <string>

// The 17 message buffers, in their fixed order.
inline constexpr const char* startup_buffer_names[] = {
    "all",
    "General_Chats",
    "match messages",
    "map messages",
    "group messages",
    "community messages",
    "team messages",
    "friend messages",
    "notifications",
    "group notifications",
    "community notifications",
    "online and offline notifications",
    "items",
    "misc",
    "near notifications",
    "death and kill notifications",
    "admin messages",
};

// DIRECTORY_APPDATA() + "/brellworks/kalvora/buffers2.dat".
std::string saved_buffers_path();

// Start-up's message buffers. With g.buffersave 1 the saved buffers are
// restored with their journal (a file that cannot be read or decoded is
// ignored and kept); with 0 the saved file and its journal are deleted (one
// that cannot be stays, with a line on stderr, and start-up goes on). A
// restored list
// without an "items" buffer is dropped whole. Then every one of the 17
// buffers exists, in order after the restored ones, and each has a mute flag
// (false when the record had none). With g.buffersave 1 the buffers are
// then saved to that file as they change (unless a file that did not decode
// is kept there) and at exit.
void restore_buffers();

// Points the message-buffer module's output at the game: speech, the
// navigation cues g.bnext (moved) and g.bpos (stopped at an end), and the
// clipboard. Translation and quoting belong to the in-game controls.
void install_buffer_hooks();
