#pragma once

#include <atomic>
#include <cstddef>
#include <string>

// The answer of one HTTP(S) GET. ok() is true only for a complete answer
// with a 2xx status; otherwise `error` says why in a short text that can be
// shown to the player (the status is kept when the server answered).
struct url_response {
  long status = 0;
  std::string body;
  std::string error;
  bool ok() const { return error.empty(); }
};

// GET over libcurl: http and https only (also after redirects, at most 5),
// TLS peer and host verified, the whole transfer bounded by `timeout_ms` and
// the body by `max_bytes`. Never throws; failures come back in the response.
// Once `cancel` (when given) reads true, the transfer is given up within
// about a second.
url_response url_get(const std::string& url, long timeout_ms = 10000,
                     std::size_t max_bytes = 8 * 1024 * 1024, const std::atomic<bool>* cancel = nullptr);

// The protocols a fetch of `url` may be redirected to, as libcurl takes
// them: only "https" from an https address, "http,https" from any other.
const char* redirect_protocols(const std::string& url);

// The same for a POST of `body` with the given content type.
url_response url_post(const std::string& url, const std::string& body,
                      const std::string& content_type, long timeout_ms = 10000,
                      std::size_t max_bytes = 8 * 1024 * 1024);

// The game's web site (KALVORA_WEB, no trailing slash) followed by `path`,
// e.g. web_url("/kalvora/ip.txt"). "" when no web site is configured.
std::string web_url(const std::string& path);
