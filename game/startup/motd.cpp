#include "game/startup/motd.h"

#include <iostream>

#include "engine/speech/dlg.h"
#include "engine/util/constants.h"
#include "engine/util/file_directories.h"
#include "engine/util/internet.h"
#include "engine/util/security.h"
#include "globals/globals.h"

namespace {

std::string motdhash_path() { return DIRECTORY_APPDATA() + "/brellworks/kalvora/motdhash.dat"; }

}  // namespace

void getmotd() {
  g.motdhash = file_get_contents(motdhash_path(), "r", "", read_limit::small);
  const std::string address = web_url("/kalvora/web_message.txt");
  // Without the web site there is no message; a failed fetch must not keep
  // the player out of the game, so it is reported and start-up goes on.
  if (address.empty()) return;
  const url_response answer = url_get(address);
  if (!answer.ok()) {
    std::cerr << "message of the day: " << answer.error << "\n";
    return;
  }
  const std::string& body = answer.body;
  const std::string hash = string_hash(body, 2, false);
  if (hash == g.motdhash) return;
  g.motdhash = hash;
  g.p.play_stationary("motd.ogg", false);
  dlg(body);
  g.writeprefs();
  // Recorded only after the player closed it, so an interrupted showing
  // comes back at the next start. A hash that cannot be written only means
  // the message shows again next time (file_put_contents says why on
  // stderr); ending start-up for it would keep the player out on every
  // launch.
  file_put_contents(motdhash_path(), g.motdhash);
}
