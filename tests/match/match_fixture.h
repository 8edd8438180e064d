#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/enet_server.h"
#include "tests/support/sdl_input.h"
#include "tests/support/speech_log.h"

// A match on one machine: SDL with the dummy drivers, speech into a log,
// the client's network object connected to a scripted server.
class match_test : public ::testing::Test {
 protected:
  match_test();
  // The shared state goes with the test, while SDL and the scripted server
  // it was built on still stand.
  ~match_test() override;

  // Connects g.n to the scripted server and waits for the connect event,
  // then for the server to count the connection. A forked child (a death
  // test) cannot see that count, which lives in its parent's server
  // thread: it waits for its own connect event only.
  enum class server_count { wait, skip };
  void connect(server_count count = server_count::wait);
  // Channel-0 texts the server received, up to (not including) a marker
  // request sent now: everything the client sent before this call.
  std::vector<std::string> requests_so_far();
  // The same, failing the test for each one that went unreliably: the
  // server may drop those.
  std::vector<std::string> reliable_requests_so_far();
  // The same as packets, on every channel, reliable or not.
  std::vector<testsupport::received_packet> packets_so_far();
  static const std::string match_token;

  testsupport::sdl_session sdl_;
  testsupport::speech_log speech_;
  testsupport::scripted_server server_;
};

// Thrown by a test's scripted network poll to leave the frame loop.
struct stop_frames {};

// The leave question, as the player hears it.
extern const std::string leave_question;
