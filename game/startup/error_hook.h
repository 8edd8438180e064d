#pragma once

#include <exception>
#include <string>

// The process's handler of last resort. In a development run the report is
// appended to "errors.log" first; in every run it also goes to stderr and
// the player is told, in a message box titled "Error!", that the program
// has to stop.
void handle_exception(const std::string& exc_type, const std::string& exc_value,
                      const std::string& exc_traceback);
// The same for a caught exception object.
void handle_exception(std::exception_ptr failure);

// Makes handle_exception the handler of failures nothing else handles
// (std::terminate); the process then exits with status 1.
void install_exception_hook();

// True when another process runs the same executable (same file name, case
// counts), not counting this process.
bool check_if_already_running();
