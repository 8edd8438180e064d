#pragma once

#include <string>

// Whether `url` may be handed to the browser: an http or https address
// (scheme in any letter case) in well-formed UTF-8 with no blank, control
// character or invisible format character (such as a direction override)
// in it, and no user information before the host ("user:pw@host", which
// makes "https://bank.example@evil.example" read as another host).
bool is_web_link(const std::string& url);

// Opens a web link in the desktop's browser (xdg-open), started with an
// argument vector, never through a shell; returns at once. False when the
// link is refused or the opener could not be started.
bool open_link(const std::string& url);
