#pragma once

#include <functional>
#include <string>

// Operations that the game module stores on the shared state when it loads,
// so that modules it depends on (login, the audio menu) can reach them. A
// few take arguments that callers usually leave out; these wrappers keep
// those defaults at the call through g. Calling one that was never stored
// throws std::bad_function_call.

// game(flag = true): enter the match after login.
struct game_operation : std::function<void(bool)> {
  using std::function<void(bool)>::function;
  using std::function<void(bool)>::operator=;
  void operator()(bool spawn = true) const { std::function<void(bool)>::operator()(spawn); }
};

// reset(resetpool = true): clear the match state.
struct reset_operation : std::function<void(bool)> {
  using std::function<void(bool)>::function;
  using std::function<void(bool)>::operator=;
  void operator()(bool resetpool = true) const { std::function<void(bool)>::operator()(resetpool); }
};

// netloop(events = false, request = true): take one network event and apply it.
struct netloop_operation : std::function<void(bool, bool)> {
  using std::function<void(bool, bool)>::function;
  using std::function<void(bool, bool)>::operator=;
  void operator()(bool events = false, bool request = true) const {
    std::function<void(bool, bool)>::operator()(events, request);
  }
};

// serverside_menu(sndtxt, Menu, menuitems, pos = 0): show a server-described menu.
using serverside_menu_signature =
    void(const std::string& sndtxt, const std::string& Menu, const std::string& menuitems, int pos);
struct serverside_menu_operation : std::function<serverside_menu_signature> {
  using std::function<serverside_menu_signature>::function;
  using std::function<serverside_menu_signature>::operator=;
  void operator()(const std::string& sndtxt, const std::string& Menu, const std::string& menuitems,
                  int pos = 0) const {
    std::function<serverside_menu_signature>::operator()(sndtxt, Menu, menuitems, pos);
  }
};
