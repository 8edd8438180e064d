#pragma once

#include <string>
#include <sys/types.h>

// Writes the whole of `data` to the open file `fd`, again after an
// interrupted write. False on failure, with errno telling why.
bool write_all(int fd, const std::string& data);

// Replaces the file at `path` with `data` so that a crash or a kill at any
// moment leaves either the old file or the new one, whole: the data goes to
// a temporary file in the same folder, is flushed to disk, takes the old
// file's name by rename, and the folder is flushed. `mode` gives the new
// file's permissions. On failure the temporary file is removed, the old file
// is untouched, and `error` (when given) says what failed.
bool write_file_atomic(const std::string& path, const std::string& data, mode_t mode = 0644,
                       std::string* error = nullptr);

// Removes what write_file_atomic leaves in `folder` when the process is
// killed during a write: its temporary files, and nothing else. Only for a
// folder that no other process may be writing at the time (one this
// process holds a lock on): a temporary removed under a save that runs
// makes that save fail.
void remove_stale_temporary_files(const std::string& folder);
