// The key page (docs/keys.md) pressed as the player presses it: each row's
// keys, with the row's modifiers held and the row's settings and state, go
// through the frame's handler table, and the handler the row names must
// answer (speak, send or change what the player has). Without one of the
// row's modifiers, or with one of its conditions turned the other way, the
// handler must not give that answer; a setting the row does not name must
// not matter. So a row that names a wrong modifier or a wrong setting fails
// here, not in the hands of a player.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/input/events.h"
#include "engine/util/buffer.h"
#include "game/controls/aim.h"
#include "game/controls/buffer_keys.h"
#include "game/controls/camera.h"
#include "game/controls/chat.h"
#include "game/controls/enter_keys.h"
#include "game/controls/firing.h"
#include "game/controls/information.h"
#include "game/controls/inventory_keys.h"
#include "game/controls/kalvoraloop.h"
#include "game/controls/media_keys.h"
#include "game/controls/movement.h"
#include "game/controls/posture.h"
#include "game/controls/request_keys.h"
#include "game/controls/spectating.h"
#include "game/controls/tracking_keys.h"
#include "game/controls/turning.h"
#include "game/controls/vehicle_keys.h"
#include "game/controls/weapon_cycling.h"
#include "game/controls/weapon_slots.h"
#include "game/game_module.h"
#include "game/voice/voice_keys.h"
#include "game/world/map_access.h"
#include "game/world/players.h"
#include "globals/globals.h"
#include "tests/controls/controls_fixture.h"
#include "tests/support/wait_limit.h"

namespace {

namespace fs = std::filesystem;

#define HANDLER(name) {#name, name}
const std::map<std::string, frame_handler> handlers_by_name = {
    HANDLER(aim_mode_toggle), HANDLER(bike_steer_left), HANDLER(bike_steer_right), HANDLER(bike_horn),
    HANDLER(bike_move_on), HANDLER(bike_get_off), HANDLER(wall_grab), HANDLER(sonar_key),
    HANDLER(weapon_action_requests), HANDLER(quick_turns), HANDLER(accounts_request), HANDLER(shift_one),
    HANDLER(inventory_category), HANDLER(voice_chat_keys), HANDLER(community_voice_keys), HANDLER(next_weapon),
    HANDLER(previous_weapon), HANDLER(punch_key), HANDLER(feet_key), HANDLER(mouse_turning),
    HANDLER(build_request), HANDLER(look_around_camera), HANDLER(current_area), HANDLER(server_info_keys),
    HANDLER(first_hand_slots), HANDLER(second_hand_slots), HANDLER(store_slots), HANDLER(admin_message),
    HANDLER(media_player_keys), HANDLER(video_search_key), HANDLER(reply_message), HANDLER(menu_requests),
    HANDLER(favourite_item), HANDLER(wakeup_request), HANDLER(second_favourite_item), HANDLER(team_message),
    HANDLER(inventory_cycling), HANDLER(enter_actions), HANDLER(message_action_menu), HANDLER(drop_item),
    HANDLER(first_hand_fire), HANDLER(second_hand_fire), HANDLER(throw_keys), HANDLER(jump_key),
    HANDLER(master_volume), HANDLER(health_request), HANDLER(inventory_menu_key), HANDLER(command_line),
    HANDLER(toggle_buffer_mute), HANDLER(map_message), HANDLER(group_keys), HANDLER(public_chat),
    HANDLER(game_menu_request), HANDLER(buffer_moves), HANDLER(tracking_keys), HANDLER(team_info_and_languages),
    HANDLER(ammo_and_score), HANDLER(weapon_information), HANDLER(sit_or_stand), HANDLER(reload_keys),
    HANDLER(leave_the_match), HANDLER(coordinates_keys), HANDLER(copy_message), HANDLER(watch_previous_player),
    HANDLER(fine_turns_first), HANDLER(watch_next_player), HANDLER(fine_turns_second), HANDLER(coarse_turns),
    HANDLER(aim_back_to_level), HANDLER(aim_up), HANDLER(duck_or_unduck), HANDLER(aim_down),
    HANDLER(facing_report), HANDLER(climb_and_walk),
};
#undef HANDLER

const std::map<std::string, SDL_Keycode> named_keys = {
    {"Up", SDLK_UP}, {"Down", SDLK_DOWN}, {"Left", SDLK_LEFT}, {"Right", SDLK_RIGHT}, {"Space", SDLK_SPACE},
    {"Escape", SDLK_ESCAPE}, {"Enter", SDLK_RETURN}, {"Keypad Enter", SDLK_KP_ENTER}, {"Tab", SDLK_TAB},
    {"Backspace", SDLK_BACKSPACE}, {"Delete", SDLK_DELETE}, {"Home", SDLK_HOME}, {"End", SDLK_END},
    {"Page Up", SDLK_PAGEUP}, {"Page Down", SDLK_PAGEDOWN}, {"Left Ctrl", SDLK_LCTRL}, {"Right Ctrl", SDLK_RCTRL},
    {"Right Alt", SDLK_RALT}, {"Equals", SDLK_EQUALS}, {"Slash", SDLK_SLASH}, {"Backslash", SDLK_BACKSLASH},
    {"Apostrophe", SDLK_QUOTE}, {"Comma", SDLK_COMMA}, {"Period", SDLK_PERIOD}, {"Left bracket", SDLK_LEFTBRACKET},
    {"Right bracket", SDLK_RIGHTBRACKET}, {"Backquote", SDLK_BACKQUOTE}, {"Shift", SDLK_LSHIFT}, {"Alt", SDLK_LALT},
};

// The mouse buttons a row can name, pressed as SDL numbers them; written
// as negative key codes so that a combination holds either.
const std::map<std::string, int> row_mouse_buttons = {
    {"the left mouse button", SDL_BUTTON_LEFT},
    {"the middle mouse button", SDL_BUTTON_MIDDLE},
    {"the right mouse button", SDL_BUTTON_RIGHT},
};

std::optional<SDL_Keycode> keycode(const std::string& name) {
  if (auto found = named_keys.find(name); found != named_keys.end()) return found->second;
  if (auto found = row_mouse_buttons.find(name); found != row_mouse_buttons.end()) return -found->second;
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return static_cast<SDL_Keycode>(std::tolower(static_cast<unsigned char>(name[0])));
  static const std::regex function_key("F([1-9]|1[0-2])");
  std::smatch m;
  if (std::regex_match(name, m, function_key)) return SDLK_F1 + std::stoi(m[1].str()) - 1;
  return std::nullopt;
}

// What a row asks of the game besides its keys. A setting not named is
// tried both ways; a state not named stays as the fixture has it.
struct condition {
  const char* written;
  void (*set)(bool on);
  int globals_t::*setting = nullptr;  // for the two settings of the layout
};
const condition conditions[] = {
    {"arrows walk", [](bool on) { g.usesub = on ? 1 : 0; }, &globals_t::usesub},
    {"letters walk", [](bool on) { g.usesub = on ? 0 : 1; }, &globals_t::usesub},
    {"quick turns on", [](bool on) { g.qturn = on ? 1 : 0; }, &globals_t::qturn},
    {"quick turns off", [](bool on) { g.qturn = on ? 0 : 1; }, &globals_t::qturn},
    {"builders and admins", [](bool on) { g.builder = on; }},
    {"while watching", [](bool on) { g.watching = on ? "Rook" : ""; }},  // between Ann and Ben
    {"where there is a level to climb to", [](bool on) { g.me = on ? vector{2, 2, 1} : vector{10, 10, 0}; }},
    {"on a bike", [](bool on) { g.inbike = on; }},
    {"in a motor vehicle", [](bool on) { g.inve = on; }},
    {"in a community", [](bool on) { g.incommunity = on; }},
    {"with the mouse on", [](bool on) { g.usemouse = on ? 1 : 0; }},
    {"aim levelling on", [](bool on) { g.stopaim = on ? 1 : 0; }},
    {"with a weapon in hand",
     [](bool on) {
       g.weapons = on ? std::vector<std::string>{"punch", "pistol"} : std::vector<std::string>{"punch"};
       g.w = on ? 1 : 0;
     }},
};
const condition* find_condition(const std::string& written) {
  for (const condition& c : conditions)
    if (written == c.written) return &c;
  return nullptr;
}

// Rows whose answer needs what this match does not have (a pointer, a
// media player, a jump in flight): read, not pressed.
const char* const not_pressed[] = {"while the media player plays", "in a jump, in front of a wall"};

struct combination {
  std::vector<SDL_Keycode> held;  // down before the key, up after it
  SDL_Keycode key;
  std::string written;
};

struct page_row {
  int line = 0;
  std::string text;
  std::vector<combination> combinations;
  bool held = false;  // the key is held down, not just pressed
  bool let_go = false;  // what follows once the key is let go
  std::vector<const condition*> conditions;
  std::vector<frame_handler> handlers;
  std::string skipped;  // why the row is read only
};

combination parse_combination(const std::string& written, std::vector<SDL_Keycode> held, std::string& error) {
  combination c{std::move(held), 0, written};
  std::istringstream parts(written);
  std::vector<std::string> names;
  for (std::string part; std::getline(parts, part, '+');) names.push_back(part);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto code = keycode(names[i]);
    if (!code) {
      error = "no key is written \"" + names[i] + "\"";
      return c;
    }
    if (i + 1 < names.size()) {
      c.held.push_back(*code);
    } else {
      c.key = *code;
    }
  }
  return c;
}

std::vector<page_row> rows_of_the_page() {
  std::vector<page_row> rows;
  std::istringstream lines(testsupport::read_file(fs::path(KALVORA_SOURCE_DIR) / "docs/keys.md"));
  static const std::regex quoted("`([^`]+)`");
  static const std::regex in_parentheses(R"(\(([^)]*)\)\s*$)");
  static const std::regex digit_range(R"(^(?:`([^`]+)` with )?`2` to `0`)");
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (!line.starts_with("| ") || line.starts_with("| Keys")) continue;
    std::vector<std::string> cells;
    std::istringstream parts(line.substr(1));
    for (std::string cell; std::getline(parts, cell, '|');) cells.push_back(cell);
    if (cells.size() < 3) continue;  // a menu's table: no handler to press
    page_row row;
    row.line = number;
    row.text = line;
    std::string keys = cells[0];
    keys.erase(0, keys.find_first_not_of(' '));
    keys.erase(keys.find_last_not_of(' ') + 1);
    for (auto it = std::sregex_iterator(cells[2].begin(), cells[2].end(), quoted); it != std::sregex_iterator(); ++it) {
      const auto found = handlers_by_name.find((*it)[1].str());
      if (found == handlers_by_name.end()) {
        row.skipped = "names a handler this test does not know: " + (*it)[1].str();
      } else {
        row.handlers.push_back(found->second);
      }
    }
    std::smatch m;
    if (std::regex_search(keys, m, in_parentheses)) {
      const std::string written = m[1].str();
      keys = m.prefix().str();
      bool read_only = false;
      for (const char* phrase : not_pressed) read_only = read_only || written == phrase;
      if (read_only) {
        row.skipped = "(" + written + ")";
      } else {
        std::istringstream each(written);
        for (std::string part; std::getline(each, part, ',');) {
          part.erase(0, part.find_first_not_of(' '));
          const condition* c = find_condition(part);
          if (!c) {
            row.skipped = "an unknown condition: (" + part + ")";
            ADD_FAILURE() << "docs/keys.md:" << number << ": no test knows the condition \"" << part << "\"";
          }
          row.conditions.push_back(c);
        }
      }
    }
    std::string mouse;
    for (const auto& [name, button] : row_mouse_buttons)
      if (keys.starts_with(name)) mouse = name;
    if (!keys.starts_with("`") && mouse.empty()) {
      row.skipped = "no key to press";
      // The mouse's movement and its wheel are read only; any other row
      // names the keys that are pressed for it first.
      if (!keys.starts_with("the mouse ") || keys.find(" button") != std::string::npos)
        ADD_FAILURE() << "docs/keys.md:" << number << ": no key or button to press: " << keys;
    } else if (keys.find(" with the walk keys") != std::string::npos) {
      row.skipped = "the camera's keys";
    }
    row.held = keys.find(" held") != std::string::npos;
    row.let_go = keys.find(" let go") != std::string::npos;
    std::string error;
    if (!mouse.empty()) {
      row.combinations.push_back(parse_combination(mouse, {}, error));
    } else if (std::regex_search(keys, m, digit_range)) {
      std::vector<SDL_Keycode> held;
      if (m[1].matched) held = parse_combination(m[1].str() + "+2", {}, error).held;
      for (char digit : std::string("234567890"))
        row.combinations.push_back(parse_combination(std::string(1, digit), held, error));
      for (auto& c : row.combinations) c.written = m.str();
    } else {
      for (auto it = std::sregex_iterator(keys.begin(), keys.end(), quoted); it != std::sregex_iterator(); ++it)
        row.combinations.push_back(parse_combination((*it)[1].str(), {}, error));
    }
    if (!error.empty() && row.skipped.empty()) {
      ADD_FAILURE() << "docs/keys.md:" << number << ": " << error;
      row.skipped = error;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// While a handler runs longer than a key's answer takes, it has opened a
// menu or a prompt: Escape is pressed until it returns, as a player who
// only wanted to hear it would. A player waits to hear the menu close
// before pressing Escape again: a second Escape pressed while a slow build
// still closes the first menu would reach the frame after it and rightly
// ask to leave the match.
class menu_closer {
 public:
  menu_closer()
      : thread_([this] {
          std::unique_lock lock(mutex_);
          auto last_push = std::chrono::steady_clock::now();
          while (!stop_) {
            const long call = call_;
            wake_.wait_for(lock, std::chrono::milliseconds(10));
            const bool again = std::chrono::steady_clock::now() - last_push > testsupport::scaled(std::chrono::milliseconds(1000));
            if (running_ && call == call_ && (!pushed_ || again)) {
              testsupport::push_key(SDLK_ESCAPE);
              pushed_ = true;
              last_push = std::chrono::steady_clock::now();
            }
          }
        }) {}
  ~menu_closer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void begin() {
    std::lock_guard lock(mutex_);
    ++call_;
    running_ = true;
    pushed_ = false;
  }
  // Whether Escape was pressed during the call.
  bool end() {
    std::lock_guard lock(mutex_);
    running_ = false;
    return pushed_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  long call_ = 0;
  bool running_ = false;
  bool pushed_ = false;
  bool stop_ = false;
  std::thread thread_;
};

// What the message buffers said, played, copied or gave to translation.
std::string buffer_outputs_so_far;

// What the player has, as far as a key changes it.
std::string player_state() {
  std::ostringstream s;
  s << "facing " << g.facing << " aim " << g.aim << " mode " << g.aim_mode << " duck " << g.ducking << " sit "
    << g.sitting << " stand " << g.standing << " wall " << g.holding_wall << " jump " << g.jumping << " hands " << g.w
    << "/" << g.weapons.size() << " " << g.w2 << "/" << g.weapons2.size() << " volume " << g.mastervolume
    << " sonar " << g.sonar << " autotrack " << g.autotrack << " push " << g.push << "/" << g.push2
    // Not the camera: it follows the player a frame after each step, which
    // is no key's answer; the rows that move it are read, not pressed.
    << " at " << g.me.x << "," << g.me.y << "," << g.me.z
    << " category " << g.invcategory << " slots " << g.focus2 << " buffer " << g.bufferpos << ":"
    << (g.bufferpos >= 0 && g.bufferpos < static_cast<int>(g.buffers.size()) ? g.buffers[g.bufferpos].pos : -1)
    << " watching " << g.watching << " buffers said " << buffer_outputs_so_far;
  return s.str();
}

class keys_page_test : public controls_test {
 protected:
  // The answer of each handler to one way of pressing a row's keys.
  using answers = std::map<frame_handler, std::string>;

  answers press_row(const page_row& row, const combination& c, const std::vector<SDL_Keycode>& without,
                    bool watch_all = false) {
    answers out;
    std::vector<frame_handler> reached;  // the watched handler of each pair of markers sent
    std::size_t answered_from = 0;  // the first pair that counts
    watched_ = row.handlers;
    if (watch_all)
      for (const auto& [name, handler] : handlers_by_name) watched_.push_back(handler);
    facings_.clear();
    // The modifiers go down in a frame of their own, as a player's do.
    bool modifiers = false;
    for (SDL_Keycode key : c.held) {
      if (std::find(without.begin(), without.end(), key) != without.end()) continue;
      hold(key);
      modifiers = true;
    }
    if (modifiers) traced_frame(out, reached);
    facings_ = {g.facing};
    if (row.held) {
      key_goes(c.key, true);
      traced_frame(out, reached);
      for (int i = 0; i < 3; ++i) {
        clock_.advance(600);
        traced_frame(out, reached);
      }
      key_goes(c.key, false);
    } else if (row.let_go) {
      // Held a while, let go; what the row tells comes after that.
      key_goes(c.key, true);
      traced_frame(out, reached);
      clock_.advance(600);
      traced_frame(out, reached);
      key_goes(c.key, false);
      traced_frame(out, reached);
      out.clear();
      answered_from = reached.size();
      clock_.advance(2100);
      traced_frame(out, reached);
    } else {
      // Down for two frames, as a player's press is (frames come far
      // faster than fingers): a key read while it is down answers too.
      key_goes(c.key, true);
      traced_frame(out, reached);
      clock_.advance(30);
      traced_frame(out, reached);
      key_goes(c.key, false);
      traced_frame(out, reached);
    }
    for (SDL_Keycode key : std::vector<SDL_Keycode>(held_)) release(key);
    traced_frame(out, reached);
    // What went out between a pair of markers belongs to the named handler
    // that ran between them.
    std::size_t pair = 0;
    bool inside = false;
    for (const auto& packet : packets()) {
      if (packet.data == marker_before) {
        inside = true;
      } else if (packet.data == marker_after) {
        inside = false;
        ++pair;
      } else if (inside && pair >= answered_from && pair < reached.size()) {
        out[reached[pair]] += " sent " + packet.data + ";";
      }
    }
    return out;
  }

  // A key or a mouse button (a negative code) goes down or up.
  static void key_goes(SDL_Keycode key, bool down) {
    if (key < 0) {
      testsupport::push_mouse_button(static_cast<Uint8>(-key), down);
    } else if (down) {
      testsupport::push_key_down(key);
    } else {
      testsupport::push_key_up(key);
    }
  }

  // One frame as the game runs it, watching what each handler does.
  void traced_frame(answers& out, std::vector<frame_handler>& reached) {
    process_events();
    const auto closure = std::make_shared<frame_closure>();
    std::string state = player_state();
    auto spoken_size = fs::file_size(speech_.path());
    for (frame_handler handler : frame_handler_order()) {
      // Markers go out around the named handlers only: what the server
      // hears between them, those handlers sent.
      const bool watched = std::find(watched_.begin(), watched_.end(), handler) != watched_.end();
      if (watched) g.n.send_reliable(0, marker_before, 0);
      const std::uint64_t pumps = pump_count();
      closer_.begin();
      const frame_step step = handler(closure);
      // An Escape pushed after the menu had closed (or for a handler that
      // was only slow) is dropped: the frame's own keys were read already.
      // One that the handler itself read after its menu had closed (a menu
      // that ends on its own, as the wait for the language list does when
      // the list fails) is the closer's too: a menu's end leaves none of the
      // frame's keys pressed, so the keys now pressed are all the closer's.
      if (closer_.end()) {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (pump_count() != pumps) consume_events();
      }
      std::string& answer = out[handler];
      if (fs::file_size(speech_.path()) != spoken_size) {
        for (const std::string& line : spoken()) answer += " spoke " + line + ";";
        spoken_size = fs::file_size(speech_.path());
      }
      if (std::string now = player_state(); now != state) {
        answer += " now " + now + ";";
        state = std::move(now);
      }
      if (watched) {
        g.n.send_reliable(0, marker_after, 0);
        reached.push_back(handler);
      }
      if (step == frame_step::end_frame) break;
    }
    facings_.push_back(g.facing);
  }

  // The game as the fixture leaves it, with the row's conditions and
  // settings, where `flipped` is turned the other way.
  void set_up(const page_row& row, const condition* flipped, int qturn, int usesub) {
    // Every timer a key waits for has run out.
    clock_.advance(100000);
    if (!map_loaded_) {
      // A meadow with a zone, and two wooden floors over one corner.
      load_map(
          "platform:0:20:0:20:0:0:grass\nplatform:2:2:2:2:1:2:wood\nzone:0:20:0:20:0:0:meadow:trackable\n");
      for (const char* name : {"Ann", "Rook", "Ben"}) spawn_player(12, 12, 0, g.mapname, name, 48000);
      map_loaded_ = true;
    }
    // Messages to move through, a rifle on every quick slot.
    buffer_attach(g.buffers, g.bufferpos);
    g.buffers.clear();
    for (const char* name : {"all", "General_Chats", "misc", "team messages", "admin messages"})
      g.buffers.push_back({name, false, {"one", "two", "three", "four", "five"}, 2});
    g.bufferpos = 2;
    buffer_outputs_so_far.clear();
    buffer_outputs& hooks = buffer_hooks();
    hooks.speak = [](const std::string& text) { buffer_outputs_so_far += " said " + text; };
    hooks.play_move = [] { buffer_outputs_so_far += " moved"; };
    hooks.play_edge = [] { buffer_outputs_so_far += " at the edge"; };
    hooks.copy = [](const std::string& text) { buffer_outputs_so_far += " copied " + text; };
    hooks.translate = [](const std::string& text) { buffer_outputs_so_far += " translating " + text; };
    g.inv.clear();
    for (const char* item : {"rifle", "pistol", "knife"}) g.inv[item] = 1;
    g.inv["bullets"] = 30;
    g.inv["water"] = 2;
    // Sorted by the server into three of the five categories the keys choose.
    g.invcategories.clear();
    g.invcategories["weapons"] = {"rifle", "pistol", "knife"};
    g.invcategories["ammos"] = {"bullets"};
    g.invcategories["drinks"] = {"water"};
    g.invcategory = gm.cycled_category = "weapons";
    g.invpos = 1;  // the pistol, between the other two
    for (std::string* slot :
         {&g.focus2, &g.focus3, &g.focus4, &g.focus5, &g.focus6, &g.focus7, &g.focus8, &g.focus9, &g.focus0})
      *slot = "rifle";
    g.me = {10, 10, 0};
    g.maxaim = 100;
    g.pinging = false;
    g.facing = 0;
    g.aim = 0;
    g.aim_mode = 0;
    g.ducking = g.sitting = g.standing = g.holding_wall = g.jumping = g.falling = false;
    g.sonar = 0;
    g.autotrack = 0;
    g.push = g.push2 = 0;
    g.builder = g.admin = false;
    g.incommunity = false;
    g.watching.clear();
    g.inbike = false;
    g.inve = false;
    g.weapons = {"punch"};
    g.w = 0;
    g.weapons2 = {"feet"};
    g.w2 = 0;
    g.mastervolume = 0.5;
    g.camera = g.me;
    g.usemouse = 1;
    g.left_button_down = g.right_button_down = gm.middle_button_down = false;
    g.stopaim = 0;
    g.qturn = qturn;
    g.usesub = usesub;
    for (const condition* c : row.conditions) c->set(c != flipped);
  }

  std::string named_answer(const page_row& row, const answers& a) {
    std::string out;
    for (frame_handler h : row.handlers)
      if (auto found = a.find(h); found != a.end()) out += found->second;
    last_ = a;
    return out;
  }

  // Who answered the last press, for a failure's message.
  std::string who_answered() const {
    std::string out;
    const auto order = frame_handler_order();
    for (const auto& [handler, answer] : last_) {
      if (answer.empty()) continue;
      std::string name = "handler " + std::to_string(std::find(order.begin(), order.end(), handler) - order.begin());
      for (const auto& [n, h] : handlers_by_name)
        if (h == handler) name = n;
      out += "\n  " + name + ":" + answer;
    }
    return out.empty() ? "\n  nobody answered" : out;
  }
  answers last_;
  bool map_loaded_ = false;

  static constexpr const char* marker_before = "--keys-page-- before";
  static constexpr const char* marker_after = "--keys-page-- after";
  std::vector<frame_handler> watched_;
  std::vector<int> facings_;  // the facing before the row's key, then after each frame
  menu_closer closer_;
};

std::string where(const page_row& row) { return "docs/keys.md:" + std::to_string(row.line) + ": " + row.text; }

// How far a turn went, -180 to 180; the facing runs 0 to 360, 360 being
// north as well as 0.
int facing_turned_by(int from, int to) {
  int d = ((to % 360) - (from % 360) + 540) % 360 - 180;
  return d == -180 ? 180 : d;
}

// What a row's words promise of the facing, checked against the facing
// before the key and after each frame; empty when it keeps the promise.
struct facing_promise {
  const char* words;
  std::string (*broken)(const std::vector<int>& facings);
};
std::string facing_turned_other_than(const std::vector<int>& facings, int degrees) {
  const int turned = facing_turned_by(facings.front(), facings.back());
  if (turned == degrees || turned == -degrees) return "";
  return "turned by " + std::to_string(turned) + " degrees";
}
const facing_promise facing_promises[] = {
    {"one degree at a time",
     [](const std::vector<int>& facings) -> std::string {
       for (std::size_t i = 1; i < facings.size(); ++i)
         if (const int d = facing_turned_by(facings[i - 1], facings[i]); d < -1 || d > 1)
           return "turned by " + std::to_string(d) + " degrees in one frame";
       return "";
     }},
    {"by 45 degrees", [](const std::vector<int>& facings) { return facing_turned_other_than(facings, 45); }},
    {"by 90 degrees", [](const std::vector<int>& facings) { return facing_turned_other_than(facings, 90); }},
    {"turn about", [](const std::vector<int>& facings) { return facing_turned_other_than(facings, 180); }},
};

// What some keys must be heard to do, in the fixture's match: the
// pistol is the current item, and the server has sorted the weapons, the
// ammunition and the drinks, but no explosives or equipment.
struct heard_answer {
  const char* keys;
  const char* heard;
};
const heard_answer heard_answers[] = {
    {"Alt+1", "spoke knife: 1;"},
    {"Alt+2", "spoke bullets: 30;"},
    {"Alt+3", "spoke water: 2;"},
    {"Alt+4", "spoke You have no explosives.;"},
    {"Alt+5", "spoke You have no equipment.;"},
    {"Shift+U", "spoke pistol set as favourite.;"},
    {"Shift+Y", "spoke pistol set as second favourite.;"},
};

}  // namespace

TEST_F(keys_page_test, each_row_answers_with_its_modifiers_and_settings_only) {
  const std::vector<page_row> rows = rows_of_the_page();
  ASSERT_GT(rows.size(), 80u) << "the page's rows were not found";
  int pressed = 0;
  int heard_checked = 0;
  for (const page_row& row : rows) {
    if (!row.skipped.empty()) continue;
    ++pressed;
    bool sets_qturn = false, sets_usesub = false;
    for (const condition* c : row.conditions) {
      sets_qturn = sets_qturn || c->setting == &globals_t::qturn;
      sets_usesub = sets_usesub || c->setting == &globals_t::usesub;
    }
    for (const combination& c : row.combinations) {
      SCOPED_TRACE(where(row) + " - " + c.written);
      // With the settings as they are at first, and with every setting the
      // row leaves open turned over: the named handler answers.
      std::string answer;
      int first_qturn = 0, first_usesub = 1;
      bool first = true;
      for (const auto& [qturn, usesub] : {std::pair{0, 1}, std::pair{1, 0}}) {
        if (!first && sets_qturn && sets_usesub) break;
        set_up(row, nullptr, qturn, usesub);
        const std::string a = named_answer(row, press_row(row, c, {}, true));
        EXPECT_NE(a, "") << "no answer with quick turns " << g.qturn << ", walking with the arrows " << g.usesub
                         << who_answered();
        // Nobody the row does not name answers as well: the player hears
        // all of it from one press.
        for (const auto& [name, handler] : handlers_by_name) {
          if (std::find(row.handlers.begin(), row.handlers.end(), handler) != row.handlers.end()) continue;
          const auto found = last_.find(handler);
          EXPECT_TRUE(found == last_.end() || found->second.empty())
              << name << " answers too, with quick turns " << g.qturn << ", walking with the arrows " << g.usesub
              << ":" << (found == last_.end() ? "" : found->second);
        }
        for (const facing_promise& promise : facing_promises) {
          if (row.text.find(promise.words) == std::string::npos) continue;
          const std::string broken = promise.broken(facings_);
          EXPECT_EQ(broken, "") << "the row says \"" << promise.words << "\", with quick turns " << g.qturn
                                << ", walking with the arrows " << g.usesub << who_answered();
        }
        for (const heard_answer& heard : heard_answers) {
          if (c.written != heard.keys) continue;
          ++heard_checked;
          EXPECT_NE(a.find(heard.heard), std::string::npos) << "not heard: " << heard.heard << who_answered();
        }
        if (first) {
          answer = a;
          first_qturn = g.qturn;
          first_usesub = g.usesub;
        }
        first = false;
      }
      if (answer.empty()) continue;
      // Without each modifier: not that answer.
      for (SDL_Keycode modifier : c.held) {
        set_up(row, nullptr, first_qturn, first_usesub);
        EXPECT_NE(named_answer(row, press_row(row, c, {modifier})), answer)
            << "answers the same without " << SDL_GetKeyName(modifier) << who_answered();
      }
      // Each condition the other way: not that answer.
      for (const condition* flipped : row.conditions) {
        set_up(row, flipped, first_qturn, first_usesub);
        EXPECT_NE(named_answer(row, press_row(row, c, {})), answer)
            << "answers the same without (" << flipped->written << ")" << who_answered();
      }
    }
  }
  EXPECT_GT(pressed, 80);
  // Each is found on a row and pressed under both layouts of the keys.
  EXPECT_EQ(heard_checked, 2 * static_cast<int>(std::size(heard_answers)));
}
