#include "tests/match/match_fixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/input/events.h"
#include "engine/network/network.h"
#include "game/game_module.h"
#include "game/request_text.h"
#include "globals/globals.h"
#include "tests/support/wait_limit.h"

using namespace std::chrono_literals;

const std::string match_test::match_token(80, 'k');

const std::string leave_question =
    "Are you sure to leave the game, press escape or the left D-pad button of the joystick to "
    "cancel, press enter or the right D-pad button of the joystick to disconnect.";

match_test::match_test() {
  // No sound device: OpenAL Soft renders to nothing.
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("KALVORA_MATCH_TOKEN", match_token.c_str(), 1);
  // Each test starts from the start values: the shared state, the game
  // module's own state, and no key held from an earlier test.
  reset_game_module();
  reset_globals();
  reset_input();
  build_globals();
  g.netloop = [](bool, bool) {};
}

match_test::~match_test() {
  reset_game_module();
  reset_globals();
}

void match_test::connect(server_count count) {
  // A forked child (a death test) must not take the server's lock: the
  // server's thread, which stays behind in the parent, may have held it at
  // the fork, and then no one ever gives it back in the child.
  const int known = count == server_count::skip ? 0 : server_.connections();
  ASSERT_TRUE(g.n.setup_client(100, 100));
  ASSERT_NE(g.n.connect("127.0.0.1", server_.port()), 0);
  const auto deadline = std::chrono::steady_clock::now() + testsupport::wait_limit;
  bool client_up = false;
  while (!client_up && std::chrono::steady_clock::now() < deadline) {
    network_event e = g.n.request();
    if (e.type == event_connect) {
      g.peer_id = e.peer_id;
      client_up = true;
    } else {
      std::this_thread::sleep_for(1ms);
    }
  }
  ASSERT_TRUE(client_up) << "no connect event from the scripted server";
  if (count == server_count::skip) return;
  // The client hears of the connection before the server does (the server
  // waits for the handshake's last acknowledgement): until the server has
  // it, what the test sends or drops there reaches no one.
  while (server_.connections() <= known) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the scripted server never saw the connection";
    std::this_thread::sleep_for(1ms);
  }
}

std::vector<testsupport::received_packet> match_test::packets_so_far() {
  const std::string marker = "--marker--";
  EXPECT_TRUE(send_request(marker));
  EXPECT_TRUE(server_.wait_for(0, marker).has_value());
  std::vector<testsupport::received_packet> packets;
  for (const auto& packet : server_.packets()) {
    if (packet.data == marker) break;
    packets.push_back(packet);
  }
  server_.clear_packets();
  return packets;
}

std::vector<std::string> match_test::reliable_requests_so_far() {
  std::vector<std::string> texts;
  for (const auto& packet : packets_so_far()) {
    if (packet.channel != 0) continue;
    EXPECT_TRUE(packet.reliable) << "sent unreliably: " << packet.data;
    texts.push_back(packet.data);
  }
  return texts;
}

std::vector<std::string> match_test::requests_so_far() {
  std::vector<std::string> texts;
  for (const auto& packet : packets_so_far()) {
    if (packet.channel == 0) texts.push_back(packet.data);
  }
  return texts;
}
