// kalvora_local_server: a game server and web site on this machine, for
// trying the client without the real ones (scripts/run --local starts it).
//
//   kalvora_local_server              serve until interrupted
//   kalvora_local_server --sounds DIR write a tone for every sound the
//                                     client needs into DIR, then exit
//
// When serving it prints the settings the client needs, one per line
// ("KALVORA_WEB=...", "KALVORA_PORT=..."), then "ready", and then one line
// per step of the session on stderr. The handshake token it expects comes
// from KALVORA_HANDSHAKE_TOKEN (unset: any).
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "tests/support/local_server.h"

namespace {

int usage() {
  std::cerr << "usage: kalvora_local_server [--sounds FOLDER]\n";
  return 2;
}

int serve() {
  // The signals are taken by sigwait below, never by a handler: every
  // thread started from here on inherits the blocked set.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  const char* token = std::getenv("KALVORA_HANDSHAKE_TOKEN");
  testsupport::local_server server(token ? token : "");
  server.on_event([](const std::string& line) { std::cerr << "local server: " << line << std::endl; });
  std::cout << "KALVORA_WEB=" << server.web().base_url() << "\n"
            << "KALVORA_PORT=" << server.game().port() << "\n"
            << "ready" << std::endl;
  int signal = 0;
  sigwait(&stop_signals, &signal);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 1) return serve();
    if (argc == 3 && std::string(argv[1]) == "--sounds") {
      testsupport::write_client_sounds(argv[2]);
      return 0;
    }
    return usage();
  } catch (const std::exception& failure) {
    std::cerr << "kalvora_local_server: " << failure.what() << "\n";
    return 1;
  }
}
