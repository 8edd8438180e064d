#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What the server may have this computer store, in all, per folder: far
// above what a real server writes (a few texts, a language file or two),
// low enough that a server that writes without end fills neither the disk
// nor the next start's reading.
inline constexpr std::uintmax_t server_files_bound = 64u << 20;    // the program folder
inline constexpr std::uintmax_t language_files_bound = 32u << 20;  // the language folder

// The list, beside the server's files in the program folder, of what the
// server wrote there. No file the server writes can have this name (it
// names none that begins with a dot).
inline constexpr const char* server_files_list = ".server_files";

// Stores `data` as `folder`/`name` when the folder's files that count, with
// this one, stay within `bound`; each file counts as the disk space it
// takes, at least one block, and a file it replaces no longer counts. With
// no `list`, every file of the folder counts whose name `counts` accepts.
// With a `list` (a file name in `folder`), only the files this function
// stored there count: their names are kept in that list across starts, so
// whatever else the folder holds counts for nothing; a listed name counts
// while `counts` accepts it and a plain file of that name is there, and a
// file is written only once its name is on the list (when the list cannot
// take it, the file is refused with a line on stderr and counts for
// nothing). The write itself happens off the frame (write_file_later), in
// the order asked. False, with a line on stderr after `what`, when the
// bound refuses it.
bool store_server_file(const std::string& folder, const std::string& name, std::string data, std::uintmax_t bound,
                       const std::function<bool(const std::string&)>& counts, const std::string& what,
                       const std::string& list = "");
