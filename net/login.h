#pragma once

#include <string>

// The login module: finds the game server, logs the player in (authorizing
// a new computer with an e-mailed code) or creates an account, and hands
// over to the match through g.game.
namespace net {

// The server address, fetched from the game's web site by load().
extern std::string netaddress;
// The server port (config_port(): KALVORA_PORT, else 55918).
extern int netport;
// How long a connection attempt may take, in milliseconds.
inline constexpr int connectiontime = 10000;

// The module's load, run once per process before any other call here:
// fetches the address file, builds the module's menu object, starts the
// connection timer and sets g.compid. Throws std::runtime_error when the
// address cannot be fetched or is not a host name or IP address. Later
// calls do nothing.
void load();
// Forgets the load (address, port, menu object), so that the next load()
// runs again as the first one did: a test's fresh start.
void unload();

// Connects and logs in with g.name / g.password / g.savemail. A successful
// login ends in g.game, which does not return. Returns after a refusal
// (dialog and account screen), when no account is set up, or when the
// player leaves the wait with Escape (the connection is left, then the
// account screen opens; back from it, the caller's menu comes next). May
// throw unwind_to_login (the player asked for a fresh login from the
// account screen).
void login();

// Asks for a new account's details, checks them, sends the creation
// request; on success stores the account, writes the settings and throws
// unwind_to_login so the login starts afresh from the top level. Returns
// after a failed check, a refusal, or a lost server.
void create();

// Services the connection once and drops the event (per-frame callback of
// the login's own menus).
void netdummy();

}  // namespace net
