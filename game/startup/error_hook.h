#pragma once

#include <exception>
#include <string>

// The process's handler of last resort. In a development run the report is
// appended to "errors.log" first; in every run it also goes to stderr, the
// player hears that the program has to stop and why, and is told so in a
// message box titled "Error!"; once that box is answered a second one,
// titled "Error information", shows the report.
void handle_exception(const std::string& exc_type, const std::string& exc_value,
                      const std::string& exc_traceback);
// The same for a caught exception object.
void handle_exception(std::exception_ptr failure);

// Makes handle_exception the handler of failures nothing else handles
// (std::terminate); the process then exits with status 1.
void install_exception_hook();

// True when another process holds the settings folder (an exclusive lock on
// a file in it, which the system releases when that process ends, however
// it ends). Otherwise this process takes the lock and keeps it for the rest
// of its run; asked again, it answers false. A lock file that may not be
// written is locked through a read-only opening; when there is no lock to
// be had at all (the folder cannot be written and holds none, or the file
// system refuses locks) it answers false and says why on stderr.
bool check_if_already_running();

// True once this process holds the settings folder's lock: no other client
// can be writing in that folder.
bool holds_instance_lock();
