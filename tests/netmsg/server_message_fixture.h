#pragma once

// A match in progress on one machine, for applying server messages through
// the real dispatch: globals built, the message buffers of start-up, a
// sound pack of short tones heard through the real pool (OpenAL Soft's null
// device), speech into a log and g.n connected to a scripted server that
// records every request.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/sound/sound_pool.h"
#include "tests/match/match_fixture.h"
#include "tests/support/temp_dirs.h"

class server_messages : public match_test {
 protected:
  server_messages();
  ~server_messages() override;

  // Every sound name the pack of these tests holds.
  static const std::vector<std::string> pack_names;

  // Applies one received message through one network pump call.
  static void receive(int channel, const std::string& message);
  // The same for a whole channel-0 message.
  static void command(const std::string& message) { receive(0, message); }
  // Pumps the network from g.n, one event a call as the frame does, until
  // `done` holds; false when it never does.
  static bool pump_until(const std::function<bool()>& done);
  // The texts the client sent on channel 0 since the last call; a request
  // of a server message always goes reliably.
  std::vector<std::string> requests() { return reliable_requests_so_far(); }
  // The items of a message buffer.
  static std::vector<std::string> buffer(const std::string& name);
  // The file names of the sounds in g.p, in the order they started.
  static std::vector<std::string> sounds();
  // The newest sound in g.p of that file name (null when none).
  static pool_item newest(const std::string& filename);

  testsupport::temp_dir dir_;
};

// The state a malformed message must leave as it was.
struct world_snapshot {
  std::vector<std::string> players;  // "name map x y z facing"
  std::vector<std::string> sounds;
  std::vector<std::string> buffer_all;
  std::string me, watching, mapname;
  bool mapready = false, zombie = false, should_watch = false;
  int aim = 0, facing = 0;
  double walktime = 0;
  std::vector<std::string> weapons;
  friend bool operator==(const world_snapshot&, const world_snapshot&) = default;
};
world_snapshot take_snapshot();
