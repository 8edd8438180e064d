#include "engine/util/translation.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/util/config.h"
#include "engine/util/internet.h"

namespace {

// "\n" is a line break and "\=" an equals sign; any other backslash stays.
std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '=')) {
      out += s[i + 1] == 'n' ? '\n' : '=';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The position of the first "=" not escaped by a backslash; npos when none.
std::size_t separator(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      ++i;
      continue;
    }
    if (line[i] == '=') return i;
  }
  return std::string_view::npos;
}

// Answers at most this large are read from the service.
constexpr std::size_t answer_cap = 1024 * 1024;
// Texts longer than this are not sent.
constexpr std::size_t text_cap = 64 * 1024;

std::string service(const std::string& path) {
  std::string base = config_value("KALVORA_TRANSLATE");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base.empty() ? std::string() : base + path;
}

// The languages last offered: (code, name), to turn a chosen name back into
// the code the service takes.
std::mutex languages_lock;
std::vector<translation_language> known_languages;

void log_failure(const char* what, const std::string& why) {
  std::fprintf(stderr, "translation: %s failed: %s\n", what, why.c_str());
}

}  // namespace

void load_translations(const std::string& lngdata, translation_cache& cache) {
  cache.clear();
  // With room beside the file's lines for the texts it lacks, which the
  // cache keeps as their own answers: the first of them then moves no entry.
  const auto lines = static_cast<std::size_t>(std::count(lngdata.begin(), lngdata.end(), '\n')) + 1;
  cache.reserve(lines + lines / 2 + 256);
  std::string_view data = lngdata;
  while (!data.empty()) {
    const std::size_t nl = data.find('\n');
    std::string_view line = data.substr(0, nl);
    data = nl == std::string_view::npos ? std::string_view{} : data.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t eq = separator(line);
    if (eq == std::string_view::npos) continue;
    // The first entry of a text answers; a later one does not replace it.
    cache.emplace(unescape(line.substr(0, eq)), unescape(line.substr(eq + 1)));
  }
}

std::string translate(const std::string& text, const std::string& lngdata,
                      translation_cache& cache) {
  if (cache.empty()) load_translations(lngdata, cache);
  return cache.answer(text);
}

namespace {

// True when the list at hand has `language` as a code or a name.
bool offered(const std::string& language) {
  std::lock_guard lock(languages_lock);
  return std::any_of(known_languages.begin(), known_languages.end(), [&](const translation_language& known) {
    return known.code == language || known.name == language;
  });
}

}  // namespace

std::string translation_language_code(const std::string& language) {
  std::lock_guard lock(languages_lock);
  for (const translation_language& known : known_languages)
    if (known.code == language) return language;
  for (const translation_language& known : known_languages)
    if (known.name == language) return known.code;
  return language;
}

std::vector<std::string> google_get_translation_languages(long timeout_ms) {
  std::vector<std::string> names;
  for (translation_language& language : google_get_translation_language_list(timeout_ms))
    names.push_back(std::move(language.name));
  return names;
}

std::vector<translation_language> google_get_translation_language_list(long timeout_ms) {
  const std::string url = service("/languages");
  if (url.empty()) {
    log_failure("the language list", "no translation service is set (KALVORA_TRANSLATE)");
    return {};
  }
  const url_response r = url_get(url, timeout_ms, answer_cap);
  if (!r.ok()) {
    log_failure("the language list", r.error);
    return {};
  }
  std::vector<translation_language> found;
  try {
    const auto json = nlohmann::json::parse(r.body);
    if (!json.is_array()) throw std::runtime_error("not a list");
    for (const auto& entry : json) {
      if (!entry.is_object() || !entry.contains("code") || !entry["code"].is_string()) continue;
      const std::string code = entry["code"].get<std::string>();
      std::string name = code;
      if (entry.contains("name") && entry["name"].is_string() &&
          !entry["name"].get<std::string>().empty())
        name = entry["name"].get<std::string>();
      if (!code.empty()) found.push_back({code, std::move(name)});
    }
  } catch (const std::exception& e) {
    log_failure("the language list", std::string("unreadable answer: ") + e.what());
    return {};
  }
  std::lock_guard lock(languages_lock);
  known_languages = found;
  return found;
}

std::optional<std::string> google_translate(const std::string& source, const std::string& target,
                                            const std::string& text, long timeout_ms) {
  const std::string url = service("/translate");
  if (url.empty()) {
    log_failure("a translation", "no translation service is set (KALVORA_TRANSLATE)");
    return std::nullopt;
  }
  if (source.empty() || target.empty() || text.size() > text_cap) return std::nullopt;
  // A language kept by its name (as earlier versions kept it) goes out as
  // its code: without the list at hand, as after a start, it is fetched.
  if ((source != "auto" && !offered(source)) || !offered(target))
    google_get_translation_language_list(timeout_ms);
  std::string body;
  try {
    body = nlohmann::json{{"q", text},
                          {"source", translation_language_code(source)},
                          {"target", translation_language_code(target)},
                          {"format", "text"}}
               .dump();
  } catch (const std::exception& e) {  // text that is not UTF-8
    log_failure("a translation", e.what());
    return std::nullopt;
  }
  const url_response r = url_post(url, body, "application/json", timeout_ms, answer_cap);
  if (!r.ok()) {
    log_failure("a translation", r.error);
    return std::nullopt;
  }
  try {
    const auto json = nlohmann::json::parse(r.body);
    if (json.is_object() && json.contains("translatedText") &&
        json["translatedText"].is_string())
      return json["translatedText"].get<std::string>();
    if (json.is_object() && json.contains("error") && json["error"].is_string())
      log_failure("a translation", json["error"].get<std::string>());
    else
      log_failure("a translation", "answer without a translation");
  } catch (const std::exception& e) {
    log_failure("a translation", std::string("unreadable answer: ") + e.what());
  }
  return std::nullopt;
}
