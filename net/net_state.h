#pragma once

#include <optional>
#include <string>

#include "engine/timer/timer.h"
#include "menu/menu.h"

// The login module's own state beside what net/login.h exports. Built by
// net::load().
namespace net {

// The one audio menu object of the module: the authorization question and
// the gender choice both reset and reuse it.
extern std::optional<sorvel::menu> m;
// Counts the current connection attempt.
extern timer connectiontimer;

// True when `text` is a host name (letters, digits and hyphens in dot-
// separated labels) or an IPv4 / IPv6 address, and nothing else.
bool is_host_or_address(const std::string& text);

}  // namespace net
