#include "game/netmsg/account.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <exception>
#include <iostream>
#include <string_view>
#include <unistd.h>

#include "engine/speech/dlg.h"
#include "engine/speech/speech.h"
#include "engine/util/variable_management.h"
#include "game/netmsg/server_storage.h"
#include "game/request_text.h"
#include "game/startup/leaving.h"
#include "game/world/players.h"
#include "globals/globals.h"
#include "globals/unwind.h"

namespace {

// The server's file is text; a few megabytes is far beyond any it sends.
constexpr std::size_t max_server_file = 4u << 20;

// Every file and folder of the program's folder that the program itself
// reads or runs: a server file under one of these names would change what
// the player is shown (the readme, the rules), what the screen reader is
// given (the key maps) or what runs.
bool is_program_file(std::string_view name) {
  static constexpr std::array<std::string_view, 11> own = {
      "sounds.dat", "sounds1.dat", "kalvora",     "kalvora.jkm", "kalvora_dev.jkm", "errors.log",
      "lang",       "rules.txt",   "privacy.txt", "readme.txt",  "_internal"};
  if (std::find(own.begin(), own.end(), name) != own.end()) return true;
  // The program's libraries and anything that could be loaded as one.
  return name.ends_with(".so") || name.find(".so.") != std::string_view::npos;
}

// The running program's own file, whatever name it was given: a server file
// under that name (or over another link to the same file) would replace the
// program itself. A name is that file when it is the same file on disk, or
// when it is the program's name and the program lies in the working folder
// (its file may be gone from the disk while it runs).
bool is_running_program(const std::string& name) {
  struct stat target {}, self {};
  if (stat(name.c_str(), &target) == 0 && stat("/proc/self/exe", &self) == 0 && target.st_dev == self.st_dev &&
      target.st_ino == self.st_ino)
    return true;
  char exe[4096];
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) return false;
  std::string path(exe, static_cast<std::size_t>(length));
  if (path.ends_with(" (deleted)")) path.resize(path.size() - 10);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || path.substr(slash + 1) != name) return false;
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  struct stat here {}, there {};
  return stat(".", &here) == 0 && stat(folder.c_str(), &there) == 0 && here.st_dev == there.st_dev &&
         here.st_ino == there.st_ino;
}

// Line feeds are stored as carriage return and line feed, as the server's
// files are read elsewhere.
std::string with_crlf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

bool server_file_name_allowed(const std::string& name) {
  if (name.empty() || name.front() == '.') return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
  }
  return !is_program_file(name) && !is_running_program(name);
}

// The match ends and a new login with the given account starts from the
// top level. The password is only stored (protected, by writeprefs).
void accountlogin(const netmessage& msg) {
  const std::string name = msg.field(1);
  const std::string password = msg.field(2);
  const std::string savemail = msg.field(3);
  send_request("close");
  // Everything the server sends meanwhile is applied; a lost connection
  // leaves from inside these calls.
  for (int i = 0; i < 5000; ++i) g.netloop(false, true);
  // The login that follows makes a new connection, which ends this one at
  // once: the "close" must have reached the server first.
  leave_server();
  g.name = name;
  g.password = password;
  g.savemail = savemail;
  g.writeprefs();
  g.reset();
  throw unwind_to_login{};
}

void mapname(const netmessage& msg) { g.mapname = msg.field(1); }
void matchteam(const netmessage& msg) { g.matchteam = msg.field(1); }

// The names arrive separated by line feeds; a blank inside the list split
// it into fields, which join again without it.
void friendlist(const netmessage& msg) {
  const std::string& name = msg.field(1);
  std::string joined;
  for (std::size_t i = 2; i < msg.size(); ++i) joined += msg.fields[i];
  const int index = get_player_index(name);
  if (index > -1) g.players[index]->friendlist = string_split(joined, "\n", true);
}

// The file goes to the program's folder (the working directory) under a
// plain name only, never over one of the program's own files or through a
// link, and is swapped in whole.
void writefile(const netmessage& msg) {
  const std::string& name = msg.field(1);
  const std::string prefix = "writefile " + name + " ";
  const std::string content =
      msg.message.starts_with(prefix) ? msg.message.substr(prefix.size()) : std::string();
  if (!server_file_name_allowed(name)) {
    std::cerr << "writefile: refused a file name from the server\n";
    return;
  }
  if (content.size() > max_server_file) {
    std::cerr << "writefile: refused a file of " << content.size() << " bytes\n";
    return;
  }
  struct stat st {};
  if (lstat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    std::cerr << "writefile: refused to replace something that is not a plain file\n";
    return;
  }
  store_server_file(".", name, with_crlf(content), server_files_bound, server_file_name_allowed, "writefile",
                    server_files_list);
}

void pong(const netmessage&) {
  g.pinging = false;
  speak("The ping took " + std::to_string(g.pingtimer.elapsed()) + " milliseconds.");
  g.pingpool.play_extended_3d("misc128.ogg", g.me.x - 3, g.me.y, g.me.z, g.me.x, g.me.y, g.me.z,
                              calculate_theta(0), 0, 0, 0, 0, 0, 0, false, 0.0, 0.0, 0.0, 80.0,
                              false);
}

void reboot_server(const netmessage&) {
  g.reset();
  try {
    g.n.destroy();
  } catch (const std::exception&) {
  }
  g.p.play_stationary("misc193.ogg", false);
  speak("The server is rebooting. An attempt will be made to log in shortly. Please wait.");
  g.delay(5000);
  g.p.play_stationary("misc240.ogg", false);
  speak("Reconnecting...");
  g.p.play_stationary("misc154.ogg", false);
  g.delay(1000);
  throw unwind_to_login{};
}

// The account screen is shown from the top level: the connection is closed,
// so the frame must not go on under it.
void exiting(const netmessage&) {
  dlg("The server is going offline for maintenance. Don't worry, we'll be back soon. Your client "
      "will now disconnect.");
  g.reset();
  throw unwind_to_account_screen{};
}
