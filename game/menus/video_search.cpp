/*
 * Runs a paged search over HTTP and gathers titles with their watch addresses in one ordered map.
 * youtubesearch builds a parameter list once, then for each page changes the entries that differ,
 * has fetch_page turn them into an address and parsed JSON, and passes the answer to add_items.
 * The latest answer stays at hand because it names the next page. Failures leave as exceptions, so
 * a search that breaks on a later page gives back none of the earlier results.
 */
#include "game/menus/video_search.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/util/config.h"
#include "engine/util/internet.h"

namespace {

constexpr const char* search_path = "/youtube/v3/search";
constexpr const char* watch_prefix = "https://www.youtube.com/watch?v=";
constexpr int page_limit = 50;
constexpr std::size_t answer_limit = 2 * 1024 * 1024;

std::string query_value(const std::string& text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: a negative char would index hex out of range below. The two UTF-8
  // bytes C3 A9 become "%C3%A9".
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

using query = std::vector<std::pair<std::string, std::string>>;

// Replaces a key's value in its place, or appends the key.
void set_param(query& q, const std::string& key, const std::string& value) {
  // Replacing in place keeps one pageToken and one maxResults in the request, however many pages
  // are fetched.
  for (auto& [k, v] : q) {
    if (k == key) {
      v = value;
      return;
    }
  }
  q.emplace_back(key, value);
}

nlohmann::json fetch_page(const std::string& base, const query& q, long timeout_ms,
                          const std::atomic<bool>* cancel) {
  std::string url = base + search_path;
  char sep = '?';
  for (const auto& [k, v] : q) {
    url += sep;
    url += k + "=" + query_value(v);
    sep = '&';
  }
  const url_response r = url_get(url, timeout_ms, answer_limit, cancel);
  if (!r.ok()) throw std::runtime_error(r.error);
  // With exceptions off, malformed JSON comes back as a discarded value, so it ends in the same
  // error as an answer that isn't an object.
  nlohmann::json answer = nlohmann::json::parse(r.body, nullptr, false);
  if (answer.is_discarded() || !answer.is_object()) throw std::runtime_error("the answer is not readable");
  return answer;
}

void add_items(const nlohmann::json& answer, ordered_map<std::string, std::string>& results) {
  const auto items = answer.find("items");
  if (items == answer.end() || !items->is_array()) throw std::runtime_error("the answer holds no result list");
  for (const auto& item : *items) {
    try {
      // A missing key or a value that isn't a string throws a JSON exception here, which becomes
      // the one error type callers expect.
      const std::string& title = item.at("snippet").at("title").get_ref<const std::string&>();
      const std::string& id = item.at("id").at("videoId").get_ref<const std::string&>();
      results[title] = watch_page_url(id);
    } catch (const nlohmann::json::exception&) {
      throw std::runtime_error("a result of the answer is incomplete");
    }
  }
}

}  // namespace

std::string watch_page_url(const std::string& video_id) { return watch_prefix + query_value(video_id); }

ordered_map<std::string, std::string> youtubesearch(const std::string& apikey, const std::string& searchterm,
                                                    int maxresults, long timeout_ms,
                                                    const std::atomic<bool>* cancel) {
  const std::string base = config_value("KALVORA_VIDEO_API");
  if (base.empty()) throw std::runtime_error("the video search is not set up");
  query q{{"part", "snippet"},
          {"q", searchterm},
          {"type", "video"},
          {"maxResults", std::to_string(std::min(maxresults, page_limit))},
          {"key", apikey}};
  ordered_map<std::string, std::string> results;
  nlohmann::json latest = fetch_page(base, q, timeout_ms, cancel);
  add_items(latest, results);
  // The first request has already asked for up to page_limit. For maxresults 120 this leaves 70,
  // so the loop asks for 50, then 20.
  int remaining = maxresults - page_limit;
  while (remaining > 0 && latest.contains("nextPageToken")) {
    // This refers into latest, so it must be copied into the query before latest is overwritten
    // below.
    const auto& token = latest["nextPageToken"];
    set_param(q, "pageToken", token.is_string() ? token.get<std::string>() : token.dump());
    const int page = std::min(remaining, page_limit);
    set_param(q, "maxResults", std::to_string(page));
    latest = fetch_page(base, q, timeout_ms, cancel);
    add_items(latest, results);
    // Counts results asked for, not received: short pages and repeated titles don't lead to extra
    // requests.
    remaining -= page;
  }
  return results;
}
