#pragma once

#include <string>

// An identifier of this computer and user: 32 lower-case hexadecimal digits,
// the same on every run. It is a keyed BLAKE2b hash of the machine id
// (/etc/machine-id, else /var/lib/dbus/machine-id, else the host name) and
// the user id, so the raw machine id never leaves the computer.
std::string generate_computer_id();
