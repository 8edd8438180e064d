#pragma once

#include <string>

// Pieces the login and the account creation share.
namespace net {

// Sends one request to the server, reliably on the command channel. False
// when no connection is up to take it.
bool send_request(const std::string& text);
// The handshake token, first message of every connection that logs in or
// creates an account.
void send_handshake();

// `message` without `prefix` when it starts with it; otherwise unchanged.
// Only the leading occurrence goes: the rest of the text is the server's.
std::string without_prefix(const std::string& message, const std::string& prefix);

// A refusal: the dialog, then the account screen.
void refuse(const std::string& text);

// One pass of a wait loop's polling: pumps the window events and takes one
// network event into g.e.
void poll_once();

// Runs the module's menu object as a question with spoken items
// (text, name pairs) and returns the chosen item's name, or "" when the
// player left with Escape.
std::string ask(const std::string& intro, std::initializer_list<std::pair<const char*, const char*>> items,
                bool with_netdummy);

}  // namespace net
