#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace testsupport {

// One request the HTTP server saw.
struct http_request {
  std::string method;
  std::string path;
  std::string query;  // raw query string, without '?'
  std::string body;   // the request body (of a POST)
};

// A loopback HTTP server (cpp-httplib) on 127.0.0.1 at a free port. Paths
// are served with the bodies and statuses the test gives; anything else is
// 404. Every request is recorded.
class http_server {
 public:
  http_server();
  ~http_server();
  http_server(const http_server&) = delete;
  http_server& operator=(const http_server&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT", the value tests give KALVORA_WEB and friends.
  std::string base_url() const;

  void serve(const std::string& path, std::string body, int status = 200,
             std::string content_type = "text/plain");
  // Holds the answer for `path` back by `delay` (for time-out tests).
  void delay(const std::string& path, std::chrono::milliseconds delay);

  std::vector<http_request> requests() const;

 private:
  struct route {
    std::string body;
    int status = 200;
    std::string content_type;
    std::chrono::milliseconds delay{0};
  };
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, route> routes_;
  std::vector<http_request> requests_;
};

}  // namespace testsupport
