#include "game/netmsg/files_and_sounds.h"

#include <iostream>

#include "engine/speech/miscellaneous.h"
#include "engine/util/security.h"
#include "engine/util/translation.h"
#include "game/netmsg/server_storage.h"
#include "game/world/moving_sounds.h"
#include "globals/globals.h"
#include "net/exchange.h"

namespace {

// Stores the language file enciphered from the start (it never lies on disk
// in plain text) and returns its data; no value when refused. The write
// itself happens off the frame.
std::optional<std::string> write_language_file(const netmessage& msg) {
  const std::string& code = msg.field(1);
  if (!language_code_allowed(code)) {
    std::cerr << "netloop: refused a language code from the server\n";
    return std::nullopt;
  }
  const std::string data = net::without_prefix(msg.message, msg.field(0) + " " + code + " ");
  // Every file of the folder counts: each is read at every start.
  if (!store_server_file("lang", code + ".lng", enciphered_text(data, g.langkey), language_files_bound,
                         [](const std::string&) { return true; }, "netloop: language file"))
    return std::nullopt;
  return data;
}

}  // namespace

bool language_code_allowed(const std::string& code) {
  if (code.size() > 16) return false;
  for (unsigned char c : code) {
    if (!(std::isalnum(c) || c == '_' || c == '-')) return false;
  }
  return true;
}

void switchlang(const netmessage& msg) {
  auto data = write_language_file(msg);
  if (!data) return;
  g.lngdata = *data;
  load_translations(g.lngdata, g.transcache);
  g.lang = msg.field(1);
}

void updatelang(const netmessage& msg) {
  auto data = write_language_file(msg);
  if (!data) return;
  if (g.lang == msg.field(1)) g.lngdata = *data;
  load_translations(g.lngdata, g.transcache);
}

void createmsound(const netmessage& msg) {
  const double x = msg.coordinate(3), y = msg.coordinate(4), z = msg.coordinate(5), volume = msg.number(7);
  ::createmsound(msg.field(1), msg.field(2), x, y, z, msg.field(6), volume);
}

void updatemsound(const netmessage& msg) {
  const double x = msg.coordinate(2), y = msg.coordinate(3), z = msg.coordinate(4), volume = msg.number(5);
  ::updatemsound(msg.field(1), x, y, z, volume);
}

void destroymsound(const netmessage& msg) { ::destroymsound(msg.field(1)); }

void clip(const netmessage& msg) { clipboard_copy_text(net::without_prefix(msg.message, "clip ")); }
