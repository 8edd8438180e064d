#pragma once

// Menus of a match open inside one another: every menu runs the world
// update on each frame, and a server message handled there may open the
// next one. A server that keeps sending menus would otherwise nest them
// until the stack runs out, so each modal menu of the game holds a
// menu_depth while it runs and refuses to open past the bound.
//
//   menu_depth depth("yesno");
//   if (!depth.allowed()) return "no";

// Far more than any chain of menus a player walks through (backing out of
// a chain of server menus nests one menu per level).
inline constexpr int max_menu_depth = 64;

class menu_depth {
 public:
  // `what` names the menu in the one stderr line of a refusal.
  explicit menu_depth(const char* what);
  ~menu_depth();
  menu_depth(const menu_depth&) = delete;
  menu_depth& operator=(const menu_depth&) = delete;

  // False when this menu would open past max_menu_depth.
  bool allowed() const { return allowed_; }

 private:
  bool allowed_;
};

// Menus open at this moment (frame thread).
int open_menu_depth();
