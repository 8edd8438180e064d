#pragma once

#include <functional>
#include <string>
#include <vector>

// The entries of the player's settings menu, one per setting a player
// changes there. Each knows how to read and change its field of g, the
// values it may take, and what must follow a change besides saving it.
//
// Three kinds:
//   switch  on (1) or off (anything else); Enter, Left or Right turn it over
//   number  a whole or fractional number stepped within [low, high]
//   choice  one of a list of values, each with the words that say it

enum class setting_kind { toggle, number, choice };

struct setting_choice {
  std::string value;   // as the field holds it (numbers as decimal text)
  std::string spoken;  // as the menu says it
};

struct setting_entry {
  std::string name;   // the menu entry's name: the setting's key
  std::string label;  // what it does, in the player's words
  setting_kind kind = setting_kind::toggle;
  // Switches and numbers.
  std::function<double()> get;
  std::function<void(double)> set;
  double low = 0;
  double high = 1;
  double step = 1;
  int decimals = 0;  // a number is said with this many decimals
  // Choices: the list is asked for when the menu opens.
  std::function<std::vector<setting_choice>()> choices;
  std::function<std::string()> get_text;
  std::function<void(const std::string&)> set_text;
  // What a change brings about beyond the field: the listener, the
  // encoder, the server. Runs before the settings are saved, so that a
  // save reads the new state (the master gain is read off the listener).
  std::function<void()> apply;
  bool saved = true;       // written to the settings at once
  bool next_start = false;  // only the next start of the game uses it
  // True when the change just made waits for the next start, though the
  // setting otherwise takes effect at once.
  std::function<bool()> waits_for_next_start;
};

// The entries in menu order.
const std::vector<setting_entry>& settings_entries();

// The entry of that name, or nullptr.
const setting_entry* find_setting(const std::string& name);

// Said after a change that only the next start applies.
inline constexpr const char* next_start_notice = "This takes effect the next time the game starts.";
