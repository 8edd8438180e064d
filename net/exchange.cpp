/*
 * Shared steps of the login and account creation conversations: sending on the command channel,
 * polling, refusing and asking. They work on the shared state in g and the module's menu object m,
 * so each poll replaces the event left in g.e by the one before.
 */
#include "net/exchange.h"

#include "engine/input/events.h"
#include "engine/speech/dlg.h"
#include "engine/util/config.h"
#include "globals/globals.h"
#include "menu/frontend_menu.h"
#include "net/frontend_screens.h"
#include "net/login.h"
#include "net/net_state.h"
#include "net/protocol.h"

namespace net {

bool send_request(const std::string& text) { return g.n.send_reliable(0, text, CHANNEL_COMMANDS); }

void send_handshake() { send_request(config_value("KALVORA_HANDSHAKE_TOKEN")); }

std::string without_prefix(const std::string& message, const std::string& prefix) {
  return message.starts_with(prefix) ? message.substr(prefix.size()) : message;
}

void refuse(const std::string& text) {
  dlg(text);
  // The account screen may throw unwind_to_login, so code after a call to refuse runs only when
  // the player leaves that screen without logging in.
  login_settings();
}

void poll_once() {
  process_events();
  g.e = g.n.request();
}

std::string ask(const std::string& intro, std::initializer_list<std::pair<const char*, const char*>> items,
                bool with_netdummy) {
  m->reset(true);
  // Must follow the reset, because the set-up prepares the menu that was reset last.
  frontend::setupmenu();
  for (const auto& [text, name] : items) m->add_item_tts(text, name);
  if (with_netdummy) m->callback2 = netdummy;
  int chosen = m->run(intro, true);
  // Escape is no answer (the menu would name its last entry for 0).
  return chosen > 0 ? m->get_item_name(chosen) : "";
}

}  // namespace net
