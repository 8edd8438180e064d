#pragma once

#include <chrono>
#include <condition_variable>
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
  std::string query;   // the decoded parameters as key=value&..., sorted by key
  std::string target;  // the path and query exactly as sent
  std::string body;    // the request body (of a POST)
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
  // Answers the requests for `path` with `bodies` in turn, one each; the
  // last one answers every request after it (for paged answers).
  void serve_in_turn(const std::string& path, std::vector<std::string> bodies, int status = 200,
                     std::string content_type = "application/json");
  // Holds the answer for `path` back by `delay` (for time-out tests); a
  // server destroyed meanwhile closes the connection without an answer.
  void delay(const std::string& path, std::chrono::milliseconds delay);
  // Never answers the requests for `path`: each is held until the server
  // is destroyed (a service that takes requests and then hangs).
  void never_answer(const std::string& path);

  std::vector<http_request> requests() const;
  // How many requests have been answered with a route's body (a delayed
  // one once its delay is over).
  std::size_t answers() const;

 private:
  struct route {
    std::string body;
    std::vector<std::string> in_turn;  // when not empty: bodies in turn
    std::size_t answered = 0;
    int status = 200;
    std::string content_type;
    std::chrono::milliseconds delay{0};
    bool held = false;
  };
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable stopping_changed_;
  bool stopping_ = false;
  std::map<std::string, route> routes_;
  std::vector<http_request> requests_;
  std::size_t answers_ = 0;
};

}  // namespace testsupport
