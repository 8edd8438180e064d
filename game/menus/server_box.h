#pragma once

#include <string>

// The server's free-text question ("input" messages). Asks for a text with
// the prompt `text`; a non-empty answer goes back as "<sendtext> <answer>"
// (reliable, channel 0), exactly as typed. An empty answer sends nothing
// and re-opens the newest remembered server menu, if any, without telling
// the server. `mode`, `maxlength`, `autosend` and `keypresses` are taken
// and not used.
void serverbox(double mode = 0, double maxlength = -1, double autosend = 0, double keypresses = -1,
               const std::string& sendtext = "server_box", const std::string& text = "enter text");
