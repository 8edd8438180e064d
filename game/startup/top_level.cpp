#include "game/startup/top_level.h"

#include "globals/unwind.h"
#include "net/frontend_screens.h"
#include "net/login.h"

top_level_steps default_top_level_steps() {
  return {
      .login = [] { net::login(); },
      .account_screen = [] { login_settings(); },
  };
}

void run_top_level(const std::function<void()>& start) { run_top_level(start, default_top_level_steps()); }

void run_top_level(const std::function<void()>& start, const top_level_steps& steps) {
  enum class step { start, login, account_screen };
  step next = step::start;
  for (;;) {
    // Each step runs from this frame, and an unwinding comes back to it:
    // however many matches are left and entered, the stack stays as deep
    // as one.
    try {
      switch (next) {
        case step::start:
          start();
          return;
        case step::login:
          steps.login();
          break;
        case step::account_screen:
          // The match was reset (and the connection closed) before the
          // unwinding, so there is no frame to go back to: leaving the
          // account screen leads to the main menu.
          steps.account_screen();
          break;
      }
      next = step::start;
    } catch (const unwind_to_login&) {
      next = step::login;
    } catch (const unwind_to_account_screen&) {
      next = step::account_screen;
    }
  }
}
