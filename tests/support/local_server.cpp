#include "tests/support/local_server.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <set>

#include "net/protocol.h"
#include "tests/support/client_sounds.h"
#include "tests/support/practice_match.h"
#include "tests/support/sound_fixture.h"

namespace testsupport {

namespace {

using std::chrono::milliseconds;

constexpr int commands_channel = 0;
constexpr int chat_channel = 1;
constexpr int positional_sound_channel = 3;
constexpr int voice_channel = 5;
constexpr int inventory_channel = 19;
constexpr int player_update_channel = 20;

// From a fall's going below the ground (only the hole lets it) to the
// death it ends in.
constexpr milliseconds fall_lasts{1500};
// A fall that lands hurts this much a level fallen.
constexpr int hurt_a_level = 5;
// A shot hits the other player within this many tiles, and within this
// many degrees either side of where the player faces.
constexpr int shot_range = 10;
constexpr double shot_cone = 45;
// The pistol's magazine, and the rounds that come with a bought pistol.
constexpr int magazine = 12, rounds_bought = 36;
constexpr int bandages_at_start = 3;
constexpr int voice_frames = 25;

// Requests separate their fields by single blanks; an empty field (a map
// name not known yet) keeps its place.
std::vector<std::string> fields_of(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == ' ')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

std::string map_name() { return std::string(practice::map_name); }
std::string bot_name() { return std::string(practice::bot_name); }

std::string position_text(int x, int y, int z) {
  return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
}

// The inventory record: item names and how many of each; the pistol only
// once one was bought.
std::string inventory_text(int pistols, int bandages) {
  const std::string pistol = pistols > 0 ? "\"pistol\": " + std::to_string(pistols) + ", " : "";
  return "{" + pistol + "\"bandage\": " + std::to_string(bandages) + "}";
}

std::string count_text(int count, const std::string& thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// How a weapon is named in a spoken answer.
std::string weapon_phrase(const std::string& weapon) {
  if (weapon == "punch") return "the fists";
  if (weapon == "feet") return "the feet";
  if (weapon.empty()) return "nothing";
  return "the " + weapon;
}

// The shop: its first menu, each offer's own menu under it, and what a
// purchase says. A title puts [SPCE] for its blanks; entries keep theirs.
const char* const shop_menu = "launchmenu Practice[SPCE]shop shop Pistol<pistol<true\tBandage<bandage<true";
const std::map<std::string, std::string> shop_offers = {
    {"pistol", "launchmenu Pistol buy Buy a pistol<pistol<true\tBack<back<true"},
    {"bandage", "launchmenu Bandage buy Buy a bandage<bandage<true\tBack<back<true"},
};
const char* const friends_menu = "launchmenu Friends friendpmchoose Rook, online in the practice match<Rook<true";

// Short spoken answers to the information requests; each opens with a
// word that is no server keyword, so the client speaks it whole.
const std::map<std::string, std::string> spoken_answers = {
    {"ammocheck2", "Ammunition in the second hand: none."},
    {"weaponinfo2", "Weapon information: feet, for kicking."},
    {"wakeup", "Nobody here is asleep."},
    {"matchteaminfo", "Teams: this practice match has none."},
    {"whoonline", "Online: you and Rook."},
    {"whonear", "Near you: Rook, somewhere on the meadow."},
    {"checkaround", "Around you: the meadow, a sign and the door to the courtyard."},
    {"playermenu", "Players: you and Rook."},
    {"selectchannel", "Channels: only the practice channel."},
    {"accounts", "Accounts: only yours."},
};

}  // namespace

local_server::local_server(std::string handshake_token, rook_pace pace)
    : token_(std::move(handshake_token)), pace_(pace) {
  web_.serve("/kalvora/ip.txt", "127.0.0.1\n");
  web_.serve("/kalvora/web_message.txt", std::string(message_of_the_day));
  session_ = std::thread([this] { run_session(); });
  game_.on_receive([this](scripted_server&, const received_packet& packet) { take(packet); });
}

local_server::~local_server() {
  game_.on_receive(nullptr);
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  session_.join();
}

void local_server::pace(rook_pace pace) {
  std::lock_guard lock(mutex_);
  pace_ = pace;
}

void local_server::on_event(std::function<void(const std::string&)> report) {
  std::lock_guard lock(mutex_);
  report_ = std::move(report);
}

std::string local_server::greeting(const std::string& name) {
  return "Local server: welcome, " + name + ". This is a practice match on a small field; Rook will join you shortly.";
}

void local_server::report(const std::string& line) {
  std::function<void(const std::string&)> to;
  {
    std::lock_guard lock(mutex_);
    to = report_;
  }
  if (to) to(line);
}

// Runs on the game server's service thread, one request at a time.
void local_server::take(const received_packet& packet) {
  if (packet.channel == chat_channel) {
    chat(packet.data);
    return;
  }
  if (packet.channel != commands_channel) return;
  const int connection = game_.connections();
  if (connection != greeted_connection_) {
    // The first request of a connection is the client's handshake.
    greeted_connection_ = connection;
    if (!token_.empty() && packet.data != token_) {
      report("a client with an unknown handshake was turned away");
      game_.send(commands_channel, "message This server does not know this client.");
    } else {
      report("client connected");
    }
    return;
  }
  answer(fields_of(packet.data));
}

void local_server::answer(const std::vector<std::string>& fields) {
  // A request whose fields are cut by the separator (a message report)
  // starts with its keyword all the same.
  const std::string keyword = fields[0].substr(0, fields[0].find(FIELD_SEPARATOR));
  const auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
  if (keyword == "login") {
    if (field(1).empty()) {
      game_.send(commands_channel, "doesnotexist");
      return;
    }
    // The password that follows the name is never repeated anywhere.
    report("login of " + fields[1]);
    for (const std::string& line : {"x " + std::to_string(practice::start_x), "y " + std::to_string(practice::start_y),
                                    "z " + std::to_string(practice::start_z), std::string("facing 0")})
      game_.send(commands_channel, line);
    game_.send(commands_channel, "loggedin");
  } else if (keyword == "spawn_player") {
    // spawn_player X Y Z MAP NAME RATE
    start_session(field(5).empty() ? "player" : fields[5]);
  } else if (keyword == "move_to_a") {
    moved(std::atoi(field(1).c_str()), std::atoi(field(2).c_str()), std::atoi(field(3).c_str()));
  } else if (keyword == "wcoords") {
    // Where the watched player is: the watcher follows him.
    x_ = std::atoi(field(1).c_str());
    y_ = std::atoi(field(2).c_str());
  } else if (keyword == "facing") {
    facing_ = std::atoi(field(1).c_str());
  } else if (keyword == "draw" || keyword == "drawsilent") {
    weapon_ = field(1);
  } else if (keyword == "unequip") {
    weapon_.clear();
  } else if (keyword == "ammocheck") {
    game_.send(commands_channel, ammunition_text());
  } else if (keyword == "weaponinfo") {
    game_.send(commands_channel, weapon_text());
  } else if (keyword == "reload") {
    reload();
  } else if (keyword == "ping") {
    game_.send(commands_channel, "pong");
  } else if (keyword == "motd") {
    game_.send(commands_channel, "Message of the day: " + std::string(message_of_the_day));
  } else if (keyword == "myscorepoint") {
    game_.send(commands_channel, score_text());
  } else if (keyword == "beacontoggle") {
    beacon_ = !beacon_;
    game_.send(commands_channel, beacon_ ? "Beacon switched on." : "Beacon switched off.");
  } else if (keyword == "fire" || keyword == "fire2") {
    fire(field(1));
  } else if (keyword == "gamemenu") {
    game_.send(commands_channel, shop_menu);
  } else if (keyword == "shop" && shop_offers.contains(field(1))) {
    game_.send(commands_channel, shop_offers.at(fields[1]));
  } else if (keyword == "buy" && shop_offers.contains(field(1))) {
    if (fields[1] == "pistol") {
      // A pistol comes loaded, with rounds beside it.
      if (pistols_++ == 0) rounds_ = magazine;
      reserve_ += rounds_bought;
    } else {
      ++bandages_;
    }
    game_.send(commands_channel, "notify You bought a " + fields[1] + " in the practice shop.");
    game_.send(inventory_channel, inventory_text(pistols_, bandages_));
  } else if (keyword == "friendpm") {
    game_.send(commands_channel, friends_menu);
  } else if (keyword == "friendstats") {
    game_.send(commands_channel, "Statistics of " + field(1) + ": 3 practice matches, 0 wins.");
  } else if (keyword == "fall") {
    if (!falling_) fall_from_z_ = z_;
    falling_ = true;
  } else if (keyword == "land" || keyword == "hardland") {
    landed();
  } else if (keyword == "regenerate2") {
    respawn();
  } else if (keyword == "regenerate") {
    watch();
  } else if (keyword == "matchwatchstop") {
    stop_watching();
  } else if (keyword == "close") {
    {
      std::lock_guard lock(mutex_);
      pending_.clear();
      in_match_ = false;
      bot_online_ = false;
      watched_ = false;
    }
    report("the player left the match");
  } else if (keyword == "healthcheck") {
    game_.send(commands_channel, "Health: " + std::to_string(health_) + " percent.");
  } else if (auto found = spoken_answers.find(keyword); found != spoken_answers.end()) {
    game_.send(commands_channel, found->second);
  } else if (const std::string line = practice::unsupported_answer(keyword); !line.empty()) {
    // Said, so that a key the match has no part for is not taken for a
    // broken one.
    game_.send(commands_channel, line);
  }
}

// The player's own steps and falls. A fall that goes below the ground has
// gone down the hole: it ends in death. Any other fall lands.
void local_server::moved(int x, int y, int z) {
  x_ = x;
  y_ = y;
  z_ = z;
  if (!falling_ || into_the_hole_ || z >= 0) return;
  into_the_hole_ = true;
  report(player_ + " fell into the hole");
  later(fall_lasts, commands_channel, "die");
}

// A fall that landed hurts by its height, but never kills: only the hole
// does.
void local_server::landed() {
  if (!falling_ || into_the_hole_) return;
  falling_ = false;
  const int hurt = hurt_a_level * std::max(1, fall_from_z_ - z_);
  health_ = std::max(1, health_ - hurt);
  report(player_ + " fell and was hurt");
  game_.send(commands_channel, "Hurt by the fall: " + std::to_string(health_) + " percent of your health left.");
}

// A public line is echoed to the chat as everyone would hear it; a
// private one to the other player is answered by it.
void local_server::chat(const std::string& text) {
  if (text.starts_with("/pm ")) {
    game_.send(commands_channel, "pm [PM] from " + bot_name() + ": I hear you loud and clear.");
  } else if (!text.starts_with("/")) {
    game_.send(chat_channel, "chat " + player_ + ": " + text);
  } else {
    game_.send(commands_channel, "Chat commands are not part of the practice match.");
  }
}

void local_server::fire(const std::string& weapon) {
  if (weapon == "pistol") {
    if (pistols_ == 0) {
      game_.send(commands_channel, "No pistol: the shop sells one.");
      return;
    }
    if (rounds_ == 0) {
      game_.send(commands_channel, "Empty: the pistol needs reloading.");
      return;
    }
    --rounds_;
  }
  game_.send(positional_sound_channel,
             (weapon == "pistol" || weapon == "feet" ? weapon : std::string("punch")) + "fire " +
                 position_text(x_, y_, 0) + " " + map_name() + " 100");
  int bot_x = 0, bot_y = 0;
  bool bot_here = false;
  {
    std::lock_guard lock(mutex_);
    bot_here = bot_online_;
    bot_x = bot_x_;
    bot_y = bot_y_;
  }
  if (bot_here && std::hypot(bot_x - x_, bot_y - y_) <= shot_range && faces_bot(bot_x, bot_y)) {
    ++hits_[weapon];
    game_.send(positional_sound_channel, "bullethit " + position_text(bot_x, bot_y, 0) + " " + map_name() + " 100");
    game_.send(commands_channel, "Hit: you hit Rook.");
  } else {
    game_.send(commands_channel, "Missed: nobody there.");
  }
}

// A shot goes where the player faces, and a little to either side.
bool local_server::faces_bot(int bot_x, int bot_y) const {
  if (bot_x == x_ && bot_y == y_) return true;
  const double bearing = std::atan2(bot_x - x_, bot_y - y_) * 180 / std::numbers::pi;
  const double off = std::remainder(bearing - facing_, 360.0);
  return std::abs(off) <= shot_cone;
}

void local_server::reload() {
  if (weapon_ != "pistol" || pistols_ == 0) {
    game_.send(commands_channel, "Nothing to reload: " + weapon_phrase(weapon_) + " take no rounds.");
  } else if (rounds_ == magazine) {
    game_.send(commands_channel, "Full: " + count_text(rounds_, "round") + " in the pistol.");
  } else if (reserve_ == 0) {
    game_.send(commands_channel, "No rounds left to reload the pistol with.");
  } else {
    const int taken = std::min(magazine - rounds_, reserve_);
    rounds_ += taken;
    reserve_ -= taken;
    game_.send(commands_channel, "play_s pistolreload.ogg");
    game_.send(commands_channel, "Reloaded: " + ammunition_text().substr(std::string_view("Ammunition: ").size()));
  }
}

std::string local_server::ammunition_text() const {
  if (weapon_ == "pistol" && pistols_ > 0)
    return "Ammunition: " + count_text(rounds_, "round") + " in the pistol, " + std::to_string(reserve_) + " in reserve.";
  return "Ammunition: " + weapon_phrase(weapon_) + " take none.";
}

std::string local_server::weapon_text() const {
  if (weapon_ == "pistol" && pistols_ > 0)
    return "Weapon information: a practice pistol, " + std::to_string(magazine) + " rounds, range " +
           std::to_string(shot_range) + " tiles.";
  if (weapon_ == "punch") return "Weapon information: the fists, for punching.";
  return "Weapon information: " + weapon_phrase(weapon_) + " drawn.";
}

std::string local_server::score_text() const {
  int all = 0;
  for (const auto& [weapon, hits] : hits_) all += hits;
  const auto drawn = hits_.find(weapon_);
  return "Score: " + count_text(all, "hit") + " on Rook, " + std::to_string(drawn == hits_.end() ? 0 : drawn->second) +
         " of them with " + weapon_phrase(weapon_) + ".";
}

// Unhurt, no fall under way.
void local_server::recover() {
  health_ = 100;
  falling_ = into_the_hole_ = false;
}

// Unhurt where the match starts.
void local_server::whole_at_the_start() {
  x_ = practice::start_x;
  y_ = practice::start_y;
  z_ = practice::start_z;
  recover();
}

// The start, facing north as at the login: watching took the watched
// player's facing too.
void local_server::back_to_the_start() {
  facing_ = 0;
  game_.send(commands_channel, "facing 0");
  game_.send(commands_channel, "move " + position_text(practice::start_x, practice::start_y, practice::start_z));
}

void local_server::respawn() {
  whole_at_the_start();
  game_.send(commands_channel, "fallstop");
  back_to_the_start();
  game_.send(commands_channel, "Respawned on the meadow.");
  report(player_ + " respawned");
}

// The dead player watches the other player while it is here; the client
// follows it and reports where it is.
void local_server::watch() {
  bool watching = false;
  {
    std::lock_guard lock(mutex_);
    if (bot_online_) {
      watched_ = watching = true;
      game_.send(commands_channel, "fallstop");
      game_.send(commands_channel, "matchwatch " + bot_name());
    }
  }
  if (watching) {
    // The death is over, whichever way the watch ends.
    recover();
    report(player_ + " watches " + bot_name());
    return;
  }
  game_.send(commands_channel, "Nobody to watch while Rook is away.");
  respawn();
}

// The player stops watching (Escape): the stop goes back without an echo
// ("matchwatchstop" would be sent back to us) and the player respawns.
void local_server::stop_watching() {
  {
    std::lock_guard lock(mutex_);
    if (!watched_) return;
    watched_ = false;
  }
  game_.send(commands_channel, "matchwatchstopnoserver");
  respawn();
}

void local_server::start_session(const std::string& name) {
  report("match entered by " + name);
  player_ = name;
  whole_at_the_start();
  facing_ = 0;
  hits_.clear();
  weapon_ = "punch";
  pistols_ = 0;
  bandages_ = bandages_at_start;
  rounds_ = reserve_ = 0;
  game_.send(commands_channel, "mapname " + map_name());
  game_.send(commands_channel, "mapdata " + practice::map_text());
  // The fists first: the wheel walks on from them to the pistol once it
  // is bought, and back.
  game_.send(commands_channel, "weaponlist punch pistol");
  game_.send(commands_channel, "gunlist punch pistol");
  game_.send(inventory_channel, inventory_text(pistols_, bandages_));
  // A "welcome" sound tells the client the map is complete.
  game_.send(commands_channel, "play_s welcome.ogg");
  game_.send(commands_channel, greeting(name));
  {
    std::lock_guard lock(mutex_);
    pending_.clear();
    in_match_ = true;
    bot_online_ = false;
    watched_ = false;
    bot_visits_ = 0;
    bot_due_ = clock::now() + pace_.arrives_after;
  }
  changed_.notify_all();
}

void local_server::later(milliseconds after, int channel, std::string text) {
  {
    std::lock_guard lock(mutex_);
    const scheduled item{clock::now() + after, channel, std::move(text)};
    const auto place = std::upper_bound(pending_.begin(), pending_.end(), item.due,
                                        [](clock::time_point due, const scheduled& s) { return due < s.due; });
    pending_.insert(place, item);
  }
  changed_.notify_all();
}

// One move of the other player: it comes online, walks its round, says
// one chat line a visit after its first lap, speaks a tone now and then,
// and leaves when its visit is over; after a while it comes back. Called
// with mutex_ held; sending takes only the game server's own lock.
void local_server::bot_turn() {
  const auto now = clock::now();
  if (!bot_online_) {
    bot_arrives();
    bot_due_ = now + pace_.step_every;
    bot_leaves_at_ = now + pace_.stays_for;
    bot_speaks_at_ = now + pace_.speaks_every;
    return;
  }
  if (now >= bot_leaves_at_) {
    bot_leaves();
    bot_due_ = now + pace_.away_for;
    return;
  }
  const std::vector<practice::step>& round = practice::bot_round();
  bot_step_ = (bot_step_ + 1) % round.size();
  const practice::step& s = round[bot_step_];
  bot_x_ = s.x;
  bot_y_ = s.y;
  game_.send(player_update_channel, "update_player " + position_text(s.x, s.y, 0) + " " + bot_name() + " " +
                                        map_name() + " " + std::to_string(s.facing));
  if (bot_step_ == 0 && !bot_said_line_) {
    const std::vector<std::string>& lines = practice::bot_chat_lines();
    game_.send(chat_channel, "chat " + lines[(bot_visits_ - 1) % lines.size()]);
    bot_said_line_ = true;
  }
  if (now >= bot_speaks_at_) {
    for (const std::string& frame : practice::voice_tone_frames(voice_frames))
      game_.send(voice_channel, bot_name() + " " + frame, false);
    bot_speaks_at_ = now + pace_.speaks_every;
  }
  bot_due_ = std::min(now + pace_.step_every, bot_leaves_at_);
}

void local_server::bot_arrives() {
  const practice::step& first = practice::bot_round().front();
  bot_online_ = true;
  bot_step_ = 0;
  bot_said_line_ = false;
  ++bot_visits_;
  bot_x_ = first.x;
  bot_y_ = first.y;
  game_.send(commands_channel, "online " + position_text(bot_x_, bot_y_, 0) + " " + bot_name() + " " + map_name() + " 48000");
}

// A player watching it is put back on the meadow: there is nobody left to
// follow.
void local_server::bot_leaves() {
  bot_online_ = false;
  game_.send(commands_channel, "offline " + position_text(bot_x_, bot_y_, 0) + " " + bot_name() + " " + map_name());
  if (!watched_) return;
  watched_ = false;
  game_.send(commands_channel, "matchwatchstopnoserver");
  back_to_the_start();
  game_.send(commands_channel, "Rook left; you are back on the meadow.");
}

void local_server::run_session() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    const auto now = clock::now();
    if (in_match_ && now >= bot_due_) {
      bot_turn();
      continue;
    }
    if (!pending_.empty() && now >= pending_.front().due) {
      const scheduled item = std::move(pending_.front());
      pending_.pop_front();
      game_.send(item.channel, item.text);
      continue;
    }
    auto wake = clock::time_point::max();
    if (in_match_) wake = bot_due_;
    if (!pending_.empty()) wake = std::min(wake, pending_.front().due);
    if (wake == clock::time_point::max())
      changed_.wait(lock);
    else
      changed_.wait_until(lock, wake);
  }
}

const std::vector<std::string>& client_sound_names() {
  static const std::vector<std::string> names = [] {
    std::set<std::string> all = scan_client_sounds(KALVORA_SOURCE_DIR).names;
    all.insert(practice::server_sound_names().begin(), practice::server_sound_names().end());
    return std::vector<std::string>(all.begin(), all.end());
  }();
  return names;
}

// A family's name without its number and ending: "grassstep3.ogg" and
// "grassstep5.ogg" share "grassstep".
std::string family_of(const std::string& name) {
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back()))) stem.pop_back();
  return stem;
}

void write_client_sounds(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  // Two octaves of semitones, a family's pitch by its name. Each pitch is
  // made once and copied: a pack holds some two thousand names.
  constexpr int semitones = 24;
  std::map<int, fs::path> made;
  for (const std::string& name : client_sound_names()) {
    const int pitch = static_cast<int>(std::hash<std::string>{}(family_of(name)) % semitones);
    const fs::path path = folder / name;
    if (const auto found = made.find(pitch); found != made.end()) {
      fs::copy_file(found->second, path, fs::copy_options::overwrite_existing);
      continue;
    }
    write_ogg(path, 0.1, 220.0 * std::pow(2.0, pitch / 12.0));
    made.emplace(pitch, path);
  }
}

}  // namespace testsupport
