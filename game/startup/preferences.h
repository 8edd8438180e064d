#pragma once

#include <nlohmann/json.hpp>

// The player's settings: copied between the settings store g.sd and the
// fields of g. Start-up reads them (twice, see main); whoever changes a
// setting writes them all back with writeprefs. A settings file that cannot
// be read, or a save that fails, is told to the player (spoken and shown)
// and the game goes on; the next writeprefs tries to save again.
void readprefs();
void writeprefs();

// What the player is told when the settings cannot be saved.
inline constexpr const char* settings_not_saved =
    "Your settings could not be saved. The game goes on and tries again at the next change.";
// True when the last writeprefs could not save the settings.
bool settings_unsaved();
// While one lives, a failed save is not told: the caller (the settings
// menu) says settings_not_saved itself after the change it lost.
class unsaved_told_by_caller {
 public:
  unsaved_told_by_caller();
  ~unsaved_told_by_caller();
  unsaved_told_by_caller(const unsaved_told_by_caller&) = delete;
  unsaved_told_by_caller& operator=(const unsaved_told_by_caller&) = delete;

 private:
  bool outer_;
};
// Start-up found the settings folder unwritable: the player hears it then
// (once, as a failed save is told), not only at a change that would need a
// save; nothing may need saving for a long time.
void report_settings_unwritable(const std::string& folder);

// True only for the number 1 (1, 1.0 or true); a text is never 1.
bool int_to_bool(const nlohmann::json& num);
// 1 when the value is true (true, 1 or 1.0), else 0.
int bool_to_string_to_number(const nlohmann::json& b);
