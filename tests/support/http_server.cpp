/*
 * Runs a real HTTP server on a background thread so that tests can script its answers by path and
 * read back what was asked. GET and POST share one handler, which records the request, copies the
 * matching route and then waits or answers. The routes, the log, the counter and the stop flag are
 * shared between threads under one mutex, so routes can change while the server runs.
 */
#include "tests/support/http_server.h"

#include <httplib.h>

#include <algorithm>
#include <stdexcept>

namespace testsupport {

http_server::http_server() : server_(std::make_unique<httplib::Server>()) {
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    route r;
    bool found = false;
    {
      std::lock_guard lock(mutex_);
      std::string query;
      // The parameters come from a map ordered by key, so "?b=2&a=1" is recorded as "a=1&b=2".
      for (const auto& [k, v] : req.params) {
        if (!query.empty()) query += '&';
        query += k + "=" + v;
      }
      requests_.push_back({req.method, req.path, query, req.target, req.body});
      auto it = routes_.find(req.path);
      if (it != routes_.end()) {
        // Copied so that the waits below need neither the lock nor the map entry.
        r = it->second;
        found = true;
        auto& turn = it->second;
        // With two bodies, the requests get index 0, 1, 1 and so on; a non-empty list wins over
        // the body.
        if (!turn.in_turn.empty()) r.body = turn.in_turn[std::min(turn.answered++, turn.in_turn.size() - 1)];
      }
    }
    if (!found) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    if (r.held) {
      std::unique_lock lock(mutex_);
      stopping_changed_.wait(lock, [this] { return stopping_; });
      return;  // the connection closes without an answer
    }
    if (r.delay.count() > 0) {
      // A server going away ends the wait: a long delay costs a test no
      // more than the client waits for it.
      std::unique_lock lock(mutex_);
      if (stopping_changed_.wait_for(lock, r.delay, [this] { return stopping_; })) return;
    }
    res.status = r.status;
    res.set_content(r.body, r.content_type.c_str());
    // Counted before the library sends the response; 404s and held requests never get here.
    std::lock_guard lock(mutex_);
    ++answers_;
  };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("http_server: cannot bind");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() only works once the accept loop runs; wait for it.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

http_server::~http_server() {
  {
    // Set under the mutex, so a handler between its check and its wait cannot miss the wake-up.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopping_changed_.notify_all();
  // Waiting handlers must be released first, since the join lasts until the listening thread has
  // ended.
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string http_server::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void http_server::serve(const std::string& path, std::string body, int status, std::string content_type) {
  std::lock_guard lock(mutex_);
  auto& r = routes_[path];
  r.body = std::move(body);
  r.status = status;
  r.content_type = std::move(content_type);
}

void http_server::serve_in_turn(const std::string& path, std::vector<std::string> bodies, int status,
                                std::string content_type) {
  std::lock_guard lock(mutex_);
  auto& r = routes_[path];
  r.in_turn = std::move(bodies);
  r.answered = 0;
  r.status = status;
  r.content_type = std::move(content_type);
}

void http_server::delay(const std::string& path, std::chrono::milliseconds d) {
  std::lock_guard lock(mutex_);
  // Creates the route if there is none: the path then answers 200 with an empty body, not 404.
  routes_[path].delay = d;
}

void http_server::never_answer(const std::string& path) {
  std::lock_guard lock(mutex_);
  routes_[path].held = true;
}

std::vector<http_request> http_server::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t http_server::answers() const {
  std::lock_guard lock(mutex_);
  return answers_;
}

}  // namespace testsupport
