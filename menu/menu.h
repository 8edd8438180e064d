#pragma once

// The audio menu: a vertical list of entries walked with the arrow keys,
// Home and End, first letters or the controller hat. Each entry is spoken or
// played as a sound file; the list is also painted on the game window when
// it has a surface. `run` is modal but never stalls the game: it calls the
// caller's per-frame callbacks on every pass.
//
// Indexes that cross this interface are 1-based; 0 is a cancelled menu.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SoundPool;

namespace sorvel {

// Values of `return_type`.
inline constexpr int menu_object = 1;
inline constexpr int menu_index = 2;

struct menu_item {
  menu_item(std::string text, std::string name, bool is_tts, bool enabled);

  std::string text;  // spoken text, or the sound file name of a sound entry
  std::string name;  // the caller's key; never spoken or shown
  bool is_tts;       // spoken entry (true) or sound entry (false)
  bool enabled;      // only an enabled entry can be chosen
};

class menu;

// Construction options; every one is optional. Use designated initializers:
//   sorvel::menu m({.music = "menumus.ogg", .wrap = true});
struct menu_options {
  std::function<void(menu&)> callback{};  // called with the menu on every pass of run
  std::function<void()> callback2{};      // called without arguments, after callback
  std::string music{};                    // looping menu music; empty: none
  SDL_Surface* screen = nullptr;        // replaced by the shared state's surface on every run
  bool pan_sounds = false;              // true: play() plays no menu sounds
  std::string click_sound{};
  std::string enter_sound{};
  std::string edge_sound{};
  std::string wrap_sound{};
  std::string open_sound{};
  std::string escape_sound{};
  int return_type = menu_index;
  bool wrap = false;
  bool select_with_enter = true;
  bool announce_position_info = false;
  // Kept as fields; navigation does not depend on them.
  bool up_and_down = true;
  bool left_and_right = false;
  bool home_and_end = true;
  bool select_with_space = false;
};

// What run gives back. It converts to the 1-based index of the chosen entry
// (0: cancelled, or nothing chosen), so `m.get_item_name(m.run(...))` works.
struct menu_result {
  int index = 0;
  // The chosen entry, when return_type is menu_object.
  std::optional<menu_item> item;
  // True when run found no entries and returned at once, silently.
  bool nothing = false;

  operator int() const { return index; }
};

// The options are the menu's own fields: `m.wrap`, `m.callback2` ...
class menu : public menu_options {
 public:
  using callback_type = std::function<void(menu&)>;
  using callback2_type = std::function<void()>;

  explicit menu(const menu_options& options = {});
  // A copy shares the sound pool and fonts. A run nested in a callback on
  // the same object puts the outer menu back from a copy, or from the
  // state a nested reset moved away.
  menu(const menu& other) = default;
  menu& operator=(const menu& other) = default;
  menu(menu&& other) = default;
  menu& operator=(menu&& other) = default;
  ~menu();

  // Back to a menu built with no options: entries, options, callbacks,
  // search state and sound pool are all replaced. The flag has no effect.
  void reset(bool completely = true);
  // Appends a spoken entry; the text is translated into the player's
  // language. An empty text adds nothing. An unset `enabled` counts as false.
  void add_item_tts(const std::string& text, const std::string& name, std::optional<bool> enabled = true);
  // Appends a sound entry; the file name is stored as given.
  void add_item(const std::string& file, const std::string& name, std::optional<bool> enabled = true);
  // The entry at a 1-based index; 0 is the last entry and -k counts back
  // from the end. Throws std::out_of_range for any other index or an empty list.
  std::string get_item_name(int index) const;
  std::string get_item_text(int index) const;

  // Shows the menu until an entry is chosen (its 1-based index) or the menu
  // is cancelled (0). `intro` is spoken (or played, when is_intro_tts is
  // false); "prevmenu" resumes as the menu was left. starting_position is
  // 0-based, -1 for no selection. When a callback ran another menu on this
  // object, or set say_again, this one says its intro (spoken_intro as it
  // stands then) and current entry again once it is back; one that reset
  // the object and showed nothing leaves this menu as it was. On return the
  // input pump reports none of the keys of the run's last frame
  // (consume_events). Exceptions from callbacks pass through.
  menu_result run(const std::string& intro = "", bool is_intro_tts = true, int starting_position = 0);

  // Plays one of the menu's own sounds ("" plays nothing).
  void play(const std::string& snd);
  // One step up (1) or down (2), with the wrap or edge sound at the ends.
  void cycle(int dir);
  // Announces the current entry: speech for a spoken entry, its sound for a sound entry.
  void speak_item();
  // The text spoken for the current entry (with its place when asked for).
  std::string return_speak_item() const;
  // Fades out the menu music.
  void kill_music();

  // Paints title and entries once and presents the surface.
  void draw();
  // Brings view_offset into line with position.
  void _update_scroll();

  // Front-end menu names. At their defaults the menu behaves as above; the
  // front-end menus switch navigation off and on with them.
  bool speak_position_information = false;     // same effect as announce_position_info
  bool enable_first_letter_navigation = true;  // typed letters search the entries
  bool enable_up_and_down = true;              // arrows and hat up/down move
  bool enable_home_and_end = true;             // Home and End jump to the ends
  std::string sndtxt;                          // the caller's menu id
  // Lower-cased first letter of each entry's text, kept in step with the add
  // operations; callers that empty `items` empty it too.
  std::vector<std::string> first_letters;

  // State.
  // The intro of the run under way, said again when the menu is back from
  // a callback's menu or prompt; a callback may bring it up to date (a
  // count it gives that has changed).
  std::string spoken_intro;
  // Set by a callback that had the player's ear meanwhile (a prompt it
  // opened): the menu says itself again, as after a menu run on it.
  bool say_again = false;
  std::shared_ptr<SoundPool> pool;
  std::vector<menu_item> items;
  int position = -1;
  bool allow_escape = true;
  bool at_edge = false;
  bool dirty = true;
  int actual_items_fitting_on_screen = 1;
  int list_left_x = 0;
  std::vector<int> last_matching_indices;
  std::string letter_input;
  double last_input_time = 0;
  double input_timeout = 1;
  std::string last_letter;
  int last_letter_count = 0;

  // Display fields, set when run starts with a surface.
  int view_offset = 0;
  int screen_width = 0;
  int screen_height = 0;
  int base_font_scale_dim = 0;
  SDL_Color bg_color{0, 0, 0, 255};
  SDL_Color text_color{255, 255, 255, 255};
  SDL_Color highlight_color{200, 20, 20, 255};
  SDL_Color disabled_color{255, 255, 255, 255};
  SDL_Color title_color{255, 255, 255, 255};
  SDL_Color indicator_color{200, 200, 200, 255};
  int font_size = 0;
  int title_font_size = 0;
  std::shared_ptr<TTF_Font> font;
  std::shared_ptr<TTF_Font> title_font;
  std::string title;
  int title_y = 0;
  int list_top_y = 0;
  int list_bottom_y = 0;
  int item_height = 0;

 private:
  // Calls the per-frame callbacks; puts the menu back when one of them
  // reset or ran this object, and answers true when one of them showed
  // another menu on it.
  bool run_callbacks();
  // A reset or run of this object while one of its callbacks is under way
  // first hands the menu as it stands to that callback's keeper, once: the
  // frames that open nothing copy nothing. A reset gives its state away
  // (it is replaced anyway); a run keeps it and hands over a copy.
  void hand_outer_to_keeper(bool give_away);

  // Counts that belong to the object, not to its state: copying a menu
  // onto it (a reset, putting an outer menu back) leaves them alone.
  struct object_counter {
    std::uint64_t value = 0;
    object_counter() = default;
    object_counter(const object_counter&) {}
    object_counter& operator=(const object_counter&) { return *this; }
  };
  // Runs that showed the menu (found entries).
  object_counter runs_shown_;
  // Where the callback under way keeps the outer menu, empty until a nested
  // reset or run fills it; nullptr outside callbacks. Like the counts, it
  // belongs to the object and is never copied with the menu.
  struct outer_keeper {
    std::optional<menu>* kept = nullptr;
    outer_keeper() = default;
    outer_keeper(const outer_keeper&) {}
    outer_keeper& operator=(const outer_keeper&) { return *this; }
  };
  outer_keeper keeper_;
};

// Waits, pumping events, until the controller's hat is centred (returns at
// once without a controller).
void waitjoyhat();
// True while either Shift key is held.
bool shift_is_down();

// Silences the game while its window is in the background: when the window
// has lost the focus the listener's gain becomes 1e-08 (g.muted true), when
// it has it again the gain is g.mastervolume (g.muted false). The gain is
// set only at these two changes. Callers decide how often to ask.
void window_focus_check();

}  // namespace sorvel
