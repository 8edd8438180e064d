#pragma once

#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "tests/support/enet_server.h"
#include "tests/support/wait_limit.h"

namespace testsupport {

// A bare ENet client, independent of the client's own network module.
struct raw_client {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  explicit raw_client(uint16_t port) {
    host = enet_host_create(nullptr, 1, scripted_server::channel_count, 0, 0);
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = port;
    peer = enet_host_connect(host, &a, scripted_server::channel_count, 0);
  }
  ~raw_client() { enet_host_destroy(host); }
  // Services until an event of `type` arrives or the limit passes.
  bool service_until(ENetEventType type, std::string* data = nullptr, int* channel = nullptr,
                     std::chrono::milliseconds limit = wait_limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    ENetEvent e;
    while (std::chrono::steady_clock::now() < deadline) {
      if (enet_host_service(host, &e, 10) > 0) {
        if (e.type == ENET_EVENT_TYPE_RECEIVE) {
          if (data) data->assign(reinterpret_cast<char*>(e.packet->data), e.packet->dataLength);
          if (channel) *channel = e.channelID;
          enet_packet_destroy(e.packet);
        }
        // The acknowledgement of a connect goes out only when flushed.
        enet_host_flush(host);
        if (e.type == type) return true;
      }
    }
    return false;
  }
  void send(int channel, const std::string& data, bool reliable) {
    ENetPacket* p = enet_packet_create(data.data(), data.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    enet_peer_send(peer, static_cast<enet_uint8>(channel), p);
    enet_host_flush(host);
  }
};


}  // namespace testsupport
