#pragma once

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <string>

// What became of an addition (append_file_later): waiting until the worker
// has made it or failed. Readable from any thread.
enum class addition_state { waiting, made, failed };
struct addition_outcome {
  std::string path;  // the file added to
  std::atomic<addition_state> state{addition_state::waiting};
};
using file_addition = std::shared_ptr<const addition_outcome>;

// Files written whole (write_file_atomic, flushes included) by one worker
// thread, so that a slow disk never holds up the caller's frame. The
// writes happen in the order they were asked for; a write asked for while
// an earlier one of the same path still waits replaces that one's data, so
// what waits never holds more than one content per file. A write that
// fails says so on stderr, after `what`. With `after`, an addition asked
// for before it, the file is written only once that addition is made:
// when it failed, the file is left as it was and that is said on stderr.
void write_file_later(const std::string& path, std::string data, mode_t mode, const std::string& what,
                      file_addition after = nullptr);

// Adds `data`, whole lines, at the end of the file (made with `mode` when
// missing, never through a link) by the same worker, in the same order;
// additions that wait in a row are made as one. Flushed before the writes
// asked for after it. One that fails part way (a full disk) is taken back:
// the file holds what it held before. Not whole: a crash may leave part of
// the last addition, and so may a failure that cannot be taken back; the
// next addition then starts on a line of its own. Returns what becomes of
// it (of all of them, for additions made as one).
file_addition append_file_later(const std::string& path, std::string data, mode_t mode, const std::string& what);

// Returns once every write asked for before the call is done (written or
// failed): before the program ends, and where the files must be on disk.
void finish_file_writes();
