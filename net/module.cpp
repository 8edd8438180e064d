/*
 * Keeps the login's shared state and fills it once per process. load() first checks the handshake
 * token, then fetches the address text, trims it and tests its form, and assigns the globals after
 * that, so a failed check or fetch leaves them untouched and a later call tries again. unload()
 * puts the address, port, menu object and flag back, but leaves the timer and g.compid alone.
 */
#include <algorithm>
#include <stdexcept>

#include <arpa/inet.h>

#include "engine/util/cid.h"
#include "engine/util/config.h"
#include "engine/util/internet.h"
#include "globals/globals.h"
#include "net/login.h"
#include "net/net_state.h"

namespace net {

std::string netaddress;
int netport = 0;
std::optional<sorvel::menu> m;
timer connectiontimer;

namespace {

bool is_label_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Walks the text one dot-separated label at a time. Two dots in a row or a dot at the end give a
// label of length 0, so "a..b" and "a." are both refused.
bool is_host_name(const std::string& text) {
  if (text.empty() || text.size() > 253) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    std::size_t end = dot == std::string::npos ? text.size() : dot;
    std::size_t length = end - start;
    // Must come before the hyphen test, which reads the label's first and last characters and
    // needs at least one.
    if (length == 0 || length > 63) return false;
    if (text[start] == '-' || text[end - 1] == '-') return false;
    for (std::size_t i = start; i < end; ++i) {
      if (!is_label_char(text[i])) return false;
    }
    if (dot == std::string::npos) return true;
    start = dot + 1;
  }
}

std::string trimmed(const std::string& text) {
  const char* blanks = " \t\r\n\v\f";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

bool is_host_or_address(const std::string& text) {
  // Sized for the longer IPv6 form; the parsed bytes are dropped and the return value alone
  // counts.
  unsigned char buffer[16];
  if (inet_pton(AF_INET, text.c_str(), buffer) == 1) return true;
  if (inet_pton(AF_INET6, text.c_str(), buffer) == 1) return true;
  // All-digit dotted text that is no IPv4 address ("1.2.3.999") is refused
  // rather than looked up as a name.
  if (text.find_first_not_of("0123456789.") == std::string::npos) return false;
  return is_host_name(text);
}

namespace {
bool loaded = false;
}  // namespace

void unload() {
  loaded = false;
  netaddress.clear();
  netport = 0;
  m.reset();
}

void load() {
  if (loaded) return;

  // Without a whole token every connection would open with an empty or
  // wrong first packet and the server would drop it: say so at start-up.
  const std::string token = config_value("KALVORA_HANDSHAKE_TOKEN");
  // An empty token passes this test, as all_of is true for no characters, so emptiness is asked
  // separately below.
  const bool printable = std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 127; });
  if (token.empty() || !printable)
    throw std::runtime_error("the handshake token (KALVORA_HANDSHAKE_TOKEN) is not set or holds blanks or control characters");

  std::string url = web_url("/kalvora/ip.txt");
  if (url.empty()) throw std::runtime_error("the game's web site is not configured (KALVORA_WEB)");
  url_response answer = url_get(url);
  if (!answer.ok()) throw std::runtime_error("cannot fetch the server address: " + answer.error);
  std::string address = trimmed(answer.body);
  if (!is_host_or_address(address)) {
    throw std::runtime_error("the server address file holds no host name or address");
  }

  netaddress = address;
  netport = config_port();
  m.emplace();
  connectiontimer.restart();
  g.compid = generate_computer_id();
  loaded = true;
}

}  // namespace net
