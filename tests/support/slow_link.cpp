/*
 * Relays UDP datagrams between a client and a server on a thread of its own, holding each for a
 * fixed delay. run reads both sockets, stamps what arrives with its due time, queues it and sends
 * it on when due. The queue and the client's address belong to that thread; the switches are
 * atomic, and the mutex guards what the getters report.
 */
#include "tests/support/slow_link.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

int bound_socket() {
  // Port 0 in the address lets the system pick a free port, which port() later reads back with
  // getsockname.
  const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const sockaddr_in a = loopback(0);
  bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  return s;
}

}  // namespace

slow_link::slow_link(int server_port, std::chrono::milliseconds delay) : delay_(delay) {
  outer_ = bound_socket();
  inner_ = bound_socket();
  server_ = loopback(server_port);
  // Started last, since run uses the sockets and the server address at once.
  thread_ = std::thread([this] { run(); });
}

slow_link::~slow_link() {
  stop_ = true;
  // The thread must end before its sockets close. Datagrams still queued are dropped.
  thread_.join();
  close(outer_);
  close(inner_);
}

int slow_link::port() const {
  sockaddr_in a{};
  socklen_t size = sizeof a;
  getsockname(outer_, reinterpret_cast<sockaddr*>(&a), &size);
  return ntohs(a.sin_port);
}

slow_link::clock::time_point slow_link::last_to_client() const {
  std::lock_guard lock(mutex_);
  return last_to_client_;
}

std::vector<std::uint16_t> slow_link::unheard_reliable_sends() const {
  std::lock_guard lock(mutex_);
  return unheard_reliable_;
}

// ENet puts its clock in a datagram's header exactly when the datagram
// carries a command to be acknowledged, so that the answer tells the
// round trip.
void slow_link::note_unheard(const char* datagram, ssize_t size) {
  // Also turns away the -1 of a failed recvfrom, as run calls this before it checks n.
  if (size < 4) return;
  const auto byte = [&](int k) { return static_cast<std::uint16_t>(static_cast<unsigned char>(datagram[k])); };
  // Network byte order: bytes 0x80 0x05 give 0x8005, whose top bit is the sent-time flag. The time
  // follows in bytes 2 and 3.
  const std::uint16_t peer_and_flags = static_cast<std::uint16_t>(byte(0) << 8 | byte(1));
  if (!(peer_and_flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME)) return;
  std::lock_guard lock(mutex_);
  unheard_reliable_.push_back(static_cast<std::uint16_t>(byte(2) << 8 | byte(3)));
}

void slow_link::run() {
  while (!stop_) {
    pollfd fds[2] = {{outer_, POLLIN, 0}, {inner_, POLLIN, 0}};
    // The 1 ms timeout lets the loop see due datagrams and stop_ when no traffic comes.
    poll(fds, 2, 1);
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      char buffer[65536];
      sockaddr_in from{};
      socklen_t size = sizeof from;
      const ssize_t n = recvfrom(fds[i].fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
      if (i == 0 && server_deafened_ && !cut_) note_unheard(buffer, n);
      if (n < 0 || cut_ || (i == 1 && server_silenced_) || (i == 0 && server_deafened_)) continue;
      if (i == 0) client_ = from;
      // The delay is the same for all, so the queue stays ordered by due time and checking the
      // front is enough.
      queue_.push_back({clock::now() + delay_, i == 0, std::string(buffer, static_cast<std::size_t>(n))});
    }
    while (!queue_.empty() && queue_.front().due <= clock::now()) {
      const datagram& d = queue_.front();
      // Checked again here so that a cut also drops what was already queued. Silencing and
      // deafening act on arrival only, so earlier datagrams still get through.
      if (!cut_) {
        const int via = d.to_server ? inner_ : outer_;
        const sockaddr_in& to = d.to_server ? server_ : client_;
        sendto(via, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (!d.to_server) {
          std::lock_guard lock(mutex_);
          last_to_client_ = clock::now();
        }
      }
      queue_.pop_front();
    }
  }
}

}  // namespace testsupport
