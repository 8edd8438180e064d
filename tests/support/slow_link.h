#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A UDP relay on 127.0.0.1 between one client and the server at
// `server_port`: every datagram arrives `delay` late, each way. Once cut,
// it passes nothing on, as a server that vanished.
class slow_link {
 public:
  using clock = std::chrono::steady_clock;

  slow_link(int server_port, std::chrono::milliseconds delay);
  ~slow_link();
  slow_link(const slow_link&) = delete;
  slow_link& operator=(const slow_link&) = delete;

  // Where the client connects to.
  int port() const;
  void cut() { cut_ = true; }
  // From now on nothing from the server passes, while what the client
  // sends still reaches it: a server that still listens but is heard no more.
  void silence_server() { server_silenced_ = true; }
  // From now on nothing from the client passes, while what the server
  // sends still reaches it: a link lost one way, the server talking on.
  void deafen_server() { server_deafened_ = true; }
  // Of the client's datagrams lost since deafen_server, those that carry a
  // command ENet waits to see acknowledged (a first send or a resend): when
  // each left, by the client's ENet clock (milliseconds, its low 16 bits).
  std::vector<std::uint16_t> unheard_reliable_sends() const;
  // When the latest datagram from the server reached the client.
  clock::time_point last_to_client() const;

 private:
  struct datagram {
    clock::time_point due;
    bool to_server;
    std::string bytes;
  };
  void run();
  void note_unheard(const char* datagram, ssize_t size);

  std::chrono::milliseconds delay_;
  int outer_ = -1, inner_ = -1;  // facing the client, facing the server
  sockaddr_in server_{}, client_{};
  std::deque<datagram> queue_;
  mutable std::mutex mutex_;
  clock::time_point last_to_client_{};  // under mutex_
  std::vector<std::uint16_t> unheard_reliable_;  // under mutex_
  std::atomic<bool> cut_{false}, server_silenced_{false}, server_deafened_{false}, stop_{false};
  std::thread thread_;
};

}  // namespace testsupport
