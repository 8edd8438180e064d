#pragma once

#include <string>

// One result of network::request(). `type` is event_connect, event_receive,
// event_disconnect (see network.h) or 0 for an idle poll.
struct network_event {
  int type = 0;
  int channel = 0;      // the channel of a received packet; 0 otherwise
  int peer_id = 0;      // the connection the event belongs to; 0 when idle
  std::string message;  // the received payload: text or bytes by channel
};
