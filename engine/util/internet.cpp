/*
 * Performs blocking HTTP requests with libcurl on the calling thread, using a fresh handle for
 * each request. GET and POST both pass through perform(), which sets the limits, runs the transfer
 * and turns its outcome into a url_response. While it runs, libcurl calls on_data to gather the
 * body in a local transfer object and, when a cancel flag was given, on_progress to poll it.
 */
#include "engine/util/internet.h"

#include <strings.h>

#include <mutex>

#include <curl/curl.h>

#include "engine/util/config.h"

namespace {

struct transfer {
  std::string body;
  std::size_t max_bytes = 0;
  bool too_large = false;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<transfer*>(user);
  const std::size_t n = size * count;
  // A block that would cross the limit is refused whole: with max_bytes 10 and 8 bytes held, 2
  // more fit but 3 end the transfer.
  if (t->body.size() + n > t->max_bytes) {
    // libcurl reports the stop as a plain write error, so this flag is what lets perform() name
    // the real reason.
    t->too_large = true;
    return 0;  // stops the transfer
  }
  t->body.append(data, n);
  return n;
}

// libcurl asks this often while data flows and about once a second while
// none does.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancel = static_cast<const std::atomic<bool>*>(user);
  return cancel->load() ? 1 : 0;  // non-zero ends the transfer
}

}  // namespace

namespace {

// One request: a GET, or a POST of `post_body` when it is given.
url_response perform(const std::string& url, const std::string* post_body,
                     const std::string& content_type, long timeout_ms, std::size_t max_bytes,
                     const std::atomic<bool>* cancel = nullptr) {
  static std::once_flag once;
  // Requests may start on several threads at once; the first one initialises libcurl while the
  // others wait here.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  url_response r;
  CURL* curl = curl_easy_init();
  if (!curl) {
    r.error = "the HTTP client cannot start";
    return r;
  }
  transfer t;
  t.max_bytes = max_bytes;
  // Starts zeroed so that an empty message can be told from one libcurl filled in; it must outlive
  // the handle.
  char message[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, redirect_protocols(url));
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout_ms);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs must work on worker threads
  // Refuses early when the server announces a larger size; on_data still counts, because a size
  // may not be announced.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
  if (cancel) {
    // libcurl leaves the progress callback uncalled unless this is switched off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, cancel);
  }
  curl_slist* headers = nullptr;
  if (post_body) {
    // libcurl keeps this pointer without copying, so the body must stay alive until the transfer
    // ends. The explicit size lets it contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, post_body->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(post_body->size()));
    headers = curl_slist_append(headers, ("Content-Type: " + content_type).c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  }

  const CURLcode code = curl_easy_perform(curl);
  // Must be read before the cleanup frees the handle; it stays 0 when no response arrived.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);

  // Tested first, since a stop by on_data would otherwise fall through to the general error text.
  if (t.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    r.error = "the answer is too large";
  } else if (code == CURLE_ABORTED_BY_CALLBACK) {
    r.error = "given up";
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    r.error = "no answer in time";
  } else if (code != CURLE_OK) {
    r.error = message[0] ? message : curl_easy_strerror(code);
  } else if (r.status < 200 || r.status > 299) {
    r.error = "the server answered " + std::to_string(r.status);
  }
  // The body is handed over on success alone, so the text of a 404 page is dropped.
  if (r.ok())
    r.body = std::move(t.body);
  return r;
}

}  // namespace

// The scheme is compared without regard to case, so "HTTPS:" counts as encrypted too.
const char* redirect_protocols(const std::string& url) {
  // A fetch that starts encrypted stays encrypted: a redirect may not
  // downgrade it to plain http.
  const bool secure = url.size() >= 6 && strncasecmp(url.c_str(), "https:", 6) == 0;
  return secure ? "https" : "http,https";
}

url_response url_get(const std::string& url, long timeout_ms, std::size_t max_bytes,
                     const std::atomic<bool>* cancel) {
  return perform(url, nullptr, {}, timeout_ms, max_bytes, cancel);
}

url_response url_post(const std::string& url, const std::string& body,
                      const std::string& content_type, long timeout_ms, std::size_t max_bytes) {
  // No cancel flag is passed, so a POST runs until it completes, fails or times out.
  return perform(url, &body, content_type, timeout_ms, max_bytes);
}

std::string web_url(const std::string& path) {
  std::string base = config_value("KALVORA_WEB");
  if (base.empty()) return "";
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + path;
}
