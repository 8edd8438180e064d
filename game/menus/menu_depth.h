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

// How a menu meets the bound: refused there, or beyond it. Only the death
// sequence goes beyond: a death must always reach the player (the dying
// sounds, the menu whose choice asks the server to respawn them), and no
// second one opens while it runs, so it takes one level past the bound at
// most.
enum class menu_bound { kept, beyond };

class menu_depth {
 public:
  // `what` names the menu in the one stderr line of a refusal.
  explicit menu_depth(const char* what, menu_bound bound = menu_bound::kept);
  ~menu_depth();
  menu_depth(const menu_depth&) = delete;
  menu_depth& operator=(const menu_depth&) = delete;

  // False when this menu would open past max_menu_depth (never for
  // menu_bound::beyond).
  bool allowed() const { return allowed_; }

 private:
  bool allowed_;
};

// Menus open at this moment (frame thread).
int open_menu_depth();
