#include "net/login.h"

#include <SDL.h>

#include <iostream>
#include <optional>
#include <stdexcept>

#include "engine/input/events.h"
#include "engine/speech/dlg.h"
#include "engine/speech/input.h"
#include "engine/speech/speech.h"
#include "engine/util/updater.h"
#include "engine/util/variable_management.h"
#include "globals/globals.h"
#include "globals/unwind.h"
#include "net/exchange.h"
#include "net/frontend_screens.h"
#include "net/net_state.h"
#include "net/numbers.h"

namespace net {

namespace {

const char* const verify_question =
    "You have tried to log into this account from a different computer than the one in which it is "
    "created. To be sure you are indeed the owner, we will send an verification code to the email "
    "address you wrote when creating this account. Please enter the code you received, to "
    "authorize this computer. After you authorize this computer, you can log into your account "
    "from this computer and all your other authorized computers. You can later on remove the "
    "authorization from the game menu from any of the your authorized computers. Do you want to "
    "authorize this computer?";

// What one server reply does to the login's wait. `lost`: the connection
// turned out to be gone, which counts like a server that never answered.
enum class outcome { waiting, finished, lost };

std::string login_request() {
  return "login " + g.name + " " + g.password + " " + g.savemail + " " + g.compid;
}

// The device authorization: ask, then request and send the code. Returns
// finished when the player declined or gave no code (nothing more will
// come from the server for this login, so waiting on would never end).
outcome authorize_computer() {
  if (ask(verify_question, {{"Yes", "yes"}, {"No", "no"}}, true) != "yes") {
    login_settings();
    return outcome::finished;
  }
  // The menu services the connection by dropping what arrives, a
  // disconnect included: a request that finds no connection is the only
  // sign that the server went away while the question was open.
  if (!send_request("sendverify " + g.name)) return outcome::lost;
  std::string code = get_input("Please enter the code sent to your mail.");
  if (code.empty()) {
    refuse("Code cannot be blank");
    return outcome::finished;
  }
  send_request("verifycode " + g.name + " " + code + " " + g.compid);
  speak("Verifying code ...");
  return outcome::waiting;
}

// Position and map messages that come before "loggedin". A field that does
// not convert drops the message; the login goes on. Places and facings are
// checked as the match's own messages check them: a place beyond the map
// is dropped, a facing is brought into 0..359.
bool apply_pregame(const std::string& message) {
  std::vector<std::string> fields = string_split(message, " ", false);
  const std::string& keyword = fields[0];
  try {
    if (keyword == "x" || keyword == "y" || keyword == "z") {
      if (fields.size() < 2) throw std::invalid_argument("no value");
      double value = string_to_number(fields[1]);
      if (!within_map(value)) throw std::out_of_range("beyond the map");
      (keyword == "x" ? g.me.x : keyword == "y" ? g.me.y : g.me.z) = value;
      return true;
    }
    if (keyword == "facing") {
      if (fields.size() < 2) throw std::invalid_argument("no value");
      const std::optional<int> value = facing_in_circle(static_cast<double>(to_whole(fields[1])));
      if (!value) throw std::out_of_range("facing out of range");
      g.facing = *value;
      return true;
    }
    if (keyword == "mapdata") {
      // Taken here so that a map text is never read as a refusal. The game
      // module's own handler loads it: the event is still the current one,
      // so the network pump applies it once more without polling.
      if (g.netloop) g.netloop(false, false);
      return true;
    }
  } catch (const std::logic_error& error) {
    std::cerr << "login: dropped a malformed \"" << keyword << "\" message (" << error.what() << ")\n";
    return true;
  }
  return false;
}

// The server's answer to the login, first matching row. Refusals show
// their dialog and the account screen and end the wait.
outcome handle_reply(const std::string& message) {
  static const std::pair<const char*, const char*> refusals[] = {
      {"alreadyin", "This user is already loged in"},
      {"doesnotexist", "No such account exists."},
      {"wrongpass", "The password provided for this account is not correct"},
      {"wrongmail", "The eMail provided for this account is not correct"},
      {"oldver", "Your version is an old version. Please re-download the game from the website."},
  };
  if (message.starts_with("banned")) {
    refuse(without_prefix(message, "banned "));
    return outcome::finished;
  }
  if (message == "verifyincorrect") {
    refuse("Invalid code");
    return outcome::finished;
  }
  if (message == "verifycorrect") {
    speak("Logging in ...");
    send_request(login_request());
    return outcome::waiting;
  }
  if (message == "verify") return authorize_computer();
  if (message.starts_with("message")) {
    refuse(without_prefix(message, "message "));
    return outcome::finished;
  }
  if (message == "loggedin") {
    m->kill_music();
    g.game();
    return outcome::finished;
  }
  for (const auto& [keyword, text] : refusals) {
    if (message == keyword) {
      refuse(text);
      return outcome::finished;
    }
  }
  // The position and map rows come before the "banned" test so that a map
  // text that happens to contain the word does not end the login.
  if (apply_pregame(message)) return outcome::waiting;
  if (string_contains(message, "banned", 1) > -1) {
    refuse("you only have right to create one account per computer");
    return outcome::finished;
  }
  return outcome::waiting;
}

// Leaves this attempt's connection, up or still being made: the server
// hears a proper goodbye instead of waiting for its time-out.
void leave_connection() {
  g.n.disconnect_peer(g.n.peer);
  g.connected = false;
}

}  // namespace

void netdummy() {
  try {
    g.n.request();
  } catch (const std::exception&) {
  }
}

void login() {
  while (true) {  // one pass per connection attempt
    try {
      updater::check();
    } catch (const std::exception&) {
    }
    if (g.name.empty() || g.password.empty() || g.savemail.empty()) {
      refuse("An account is not established. Please set up or create an account if you have one.");
      return;
    }
    // A connection from an earlier login (even a refused one) must not let
    // this attempt skip its time-out.
    g.connected = false;
    connectiontimer.restart();
    g.n.setup_client(100, 100);
    g.n.connect(netaddress, netport);
    speak("connecting to the server, please wait...");

    bool retry = false;
    bool lost = false;
    while (!retry) {
      poll_once();
      if (key_pressed(SDLK_ESCAPE)) {
        // Escape is the way out of the wait, which may never end on its
        // own: the connection is left first, so whichever way the player
        // leaves the account screen, nothing of this attempt goes on and
        // the main menu comes next.
        leave_connection();
        login_settings();
        return;
      }
      // A server that takes the connection and then never answers is as
      // good as none: the same time-out, so the player is never trapped in
      // "Logging in ...".
      bool timed_out = connectiontimer.elapsed() > connectiontime;
      if (timed_out || lost || g.e.type == event_disconnect) {
        speak("The server is currently not active. An attempt will be made to connect to the server "
              "again within 10 seconds. If this persists further, please contact the developers.");
        connectiontimer.restart();
        g.delay(10000);
        retry = true;
      } else if (g.e.type == event_connect) {
        g.peer_id = g.e.peer_id;
        send_handshake();
        send_request(login_request());
        g.connected = true;
        connectiontimer.restart();
        speak("Logging in ...");
      } else if (g.e.type == event_receive) {
        // Copied: a menu or dialog opened below polls again and replaces g.e.
        std::string message = g.e.message;
        outcome result = handle_reply(message);
        if (result == outcome::finished) return;
        lost = result == outcome::lost;
        connectiontimer.restart();  // it answered; a dialog may have taken a while
      }
    }
  }
}

}  // namespace net
