#pragma once

#include <sys/types.h>

#include <string>

// Files written whole (write_file_atomic, flushes included) by one worker
// thread, so that a slow disk never holds up the caller's frame. The
// writes happen in the order they were asked for; a write asked for while
// an earlier one of the same path still waits replaces that one's data, so
// what waits never holds more than one content per file. A write that
// fails says so on stderr, after `what`.
void write_file_later(const std::string& path, std::string data, mode_t mode, const std::string& what);

// Adds `data` at the end of the file (made with `mode` when missing, never
// through a link) by the same worker, in the same order; additions that
// wait in a row are made as one. Flushed before the writes asked for after
// it. Not whole: a crash may leave part of the last addition.
void append_file_later(const std::string& path, std::string data, mode_t mode, const std::string& what);

// Returns once every write asked for before the call is done (written or
// failed): before the program ends, and where the files must be on disk.
void finish_file_writes();
