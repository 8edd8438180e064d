/*
 * Asks for the details of a new account, checks them locally and only then connects to send them.
 * The wait loop in create first takes the connect event, which triggers the handshake and the
 * create request, and then the server's reply. A refusal, timeout or disconnect goes through
 * refuse to the account screen. Success saves the account and throws unwind_to_login, so create
 * returns only after a failure.
 */
#include <SDL.h>

#include <string>

#include "engine/input/events.h"
#include "engine/speech/dlg.h"
#include "engine/speech/input.h"
#include "engine/speech/speech.h"
#include "globals/globals.h"
#include "globals/unwind.h"
#include "net/account_checks.h"
#include "net/exchange.h"
#include "net/frontend_screens.h"
#include "net/login.h"
#include "net/net_state.h"

namespace net {

namespace {

account_answers ask_answers() {
  account_answers a;
  a.name = get_input("Enter the username you would like. No spaces.");
  a.email = get_input(
      "Please enter a valid email address. If you enter an incorrect e-mail address, you will have no "
      "chance of recovering your account. No spaces.");
  a.email_confirmation = get_input(
      "Retype the mail. If you enter an incorrect e-mail address, you will have no chance of "
      "recovering your account. No spaces.");
  // The passwords are typed blind: nothing of them is spoken or shown.
  a.password = get_input("Enter the password you would like. No spaces.", "", true);
  a.password_confirmation = get_input("Retype the password. No spaces.", "", true);
  // Leaving this question with Escape gives "", which first_failed_check later reports as a
  // missing gender.
  a.gender = ask("Choose a gender for your character.", {{"Male", "Male"}, {"Female", "Female"}}, false);
  return a;
}

// The account exists: store it, save the settings, and start a fresh login
// from the top level with it.
[[noreturn]] void account_created(const account_answers& a) {
  g.p.play_stationary("success.ogg", false);
  dlg("done! Account created successfully. Please press enter to log in");
  g.delay(1000);
  g.name = a.name;
  g.password = a.password;
  g.savemail = a.email;
  g.writeprefs();
  g.creating = false;
  throw unwind_to_login{};
}

}  // namespace

void create() {
  g.creating = false;
  account_answers answers = ask_answers();
  if (const char* failure = first_failed_check(answers)) {
    refuse(failure);
    return;
  }

  // Restarted after the questions, so the time spent typing does not count towards the connection
  // timeout.
  connectiontimer.restart();
  g.n.setup_client(100, 100);
  g.n.connect(netaddress, netport);

  while (true) {
    poll_once();
    // The timeout covers only the wait for the connection; once creating is set, a reply or a
    // disconnect ends the wait.
    bool timed_out = connectiontimer.elapsed() > connectiontime && !g.creating;
    if (timed_out || g.e.type == event_disconnect) {
      refuse("Error, Server lost");
      return;
    }
    // Back in the account screen returns here and polling goes on; Log in there throws
    // unwind_to_login and abandons this attempt.
    if (key_pressed(SDLK_ESCAPE)) login_settings();
    if (g.e.type == event_connect && !g.creating) {
      g.creating = true;
      speak("Creating account");
      g.peer_id = g.e.peer_id;
      send_handshake();
      // Spaces part the fields, which is why a name, e-mail or password containing one was refused
      // earlier.
      send_request("create " + answers.name + " " + answers.password + " " + answers.email + " " +
                   answers.gender + " " + g.compid);
    } else if (g.e.type == event_receive) {
      std::string message = g.e.message;
      if (message.starts_with("banned")) {
        refuse(without_prefix(message, "banned "));
        return;
      }
      if (message.starts_with("message")) {
        refuse(without_prefix(message, "message "));
        return;
      }
      if (message == "alreadyexists") {
        refuse("This account is exist");
        return;
      }
      if (message == "created") account_created(answers);
    }
  }
}

}  // namespace net
