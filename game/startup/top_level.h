#pragma once

#include <functional>

// The game module's top level. Leaving a match and a new login do not call
// onward from deep inside the frame (that would grow the call stack with
// every cycle): they throw unwind_to_account_screen / unwind_to_login
// (globals/unwind.h), and this loop catches them and starts the next step
// afresh from here.
//
//   unwind_to_login           -> a new login (net::login)
//   unwind_to_account_screen  -> the account screen (login_settings); the
//                                match state was already reset. Leaving the
//                                account screen leads back to `start`.
//
// main ends with run_top_level(mainmenu). A login that returns without
// entering a match (a refusal) leads back to `start`; run_top_level returns
// when `start` itself returns (the player chose exit).
struct top_level_steps {
  std::function<void()> login;           // default: net::login
  std::function<void()> account_screen;  // default: login_settings
};

top_level_steps default_top_level_steps();

void run_top_level(const std::function<void()>& start);
void run_top_level(const std::function<void()>& start, const top_level_steps& steps);
