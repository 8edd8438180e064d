#pragma once

#include <string>

// Settings that are never written into the code (keys, web locations, the
// server port): the environment variable wins, otherwise the build-time
// default from the CMake cache. Unknown names read as "".
std::string config_value(const std::string& name);

// The server port: KALVORA_PORT when it is a valid port number, else 55918.
int config_port();
