// Texts in the player's language, and the web translation service.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/util/translation.h"
#include "tests/support/http_server.h"
#include "tests/support/wait_limit.h"

using testsupport::http_server;

TEST(Translate, LanguageDataAndCache) {
  const std::string lngdata =
      "Start game=Spiel starten\n"
      "Volume\\=loud=Lautstärke\\=laut\r\n"
      "Two lines=Zwei\\nZeilen\n"
      "no separator here\n"
      "\n"
      "Path=C:\\temp\n"
      "Start game=second entry is never used\n";
  translation_cache cache;
  const std::pair<const char*, const char*> cases[] = {
      {"Start game", "Spiel starten"},
      {"Volume=loud", "Lautstärke=laut"},
      {"Two lines", "Zwei\nZeilen"},
      {"Path", "C:\\temp"},  // other backslashes stay
      {"Unknown text", "Unknown text"},
      {"", ""},
  };
  for (auto [text, want] : cases) EXPECT_EQ(translate(text, lngdata, cache), want) << text;
  // Answers are served from the cache until the caller empties it.
  EXPECT_EQ(cache.at("Unknown text"), "Unknown text");
  EXPECT_EQ(translate("Start game", "", cache), "Spiel starten");
  cache.clear();
  EXPECT_EQ(translate("Start game", "", cache), "Start game");
}

TEST(Translate, DuplicateAndEscapedTexts) {
  // Where a text has several entries, written alike or escaped differently,
  // the first one answers, whatever order the texts are asked in.
  const std::string lngdata =
      "Start=Beginn\n"
      "Start=Anfang\n"
      "A\\=B=erste\n"
      "A\\=B=zweite\n"
      "Line\\nbreak=Zeilen\\numbruch\n"
      "Line\\nbreak=zweiter Umbruch\n"
      "\\==gleich\n"
      "\\==noch einmal gleich\n"
      "Tab\\t=keeps its backslash\n"
      "Two=parts=zwei=Teile\n"
      "Two=never\n"
      "=leer\n";
  const std::pair<const char*, const char*> cases[] = {
      {"A=B", "erste"},
      {"Start", "Beginn"},
      {"Line\nbreak", "Zeilen\numbruch"},
      {"=", "gleich"},
      {"Tab\\t", "keeps its backslash"},
      {"Two", "parts=zwei=Teile"},
      {"", "leer"},
      {"A\\=B", "A\\=B"},  // the escaped form is not the text
      {"Start=Beginn", "Start=Beginn"},
  };
  for (int round = 0; round < 2; ++round) {
    translation_cache cache;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const auto& [text, want] = cases[round == 0 ? i : std::size(cases) - 1 - i];
      EXPECT_EQ(translate(text, lngdata, cache), want) << text;
    }
  }
}

TEST(TranslationCache, ManyTextsAcrossGrowth) {
  // Texts that differ in one character only, filed one by one past many
  // growths of the table: each keeps its own translation, a second entry
  // of a text does not replace the first, and texts never filed are absent.
  translation_cache cache;
  auto text = [](int i) { return "Entry " + std::to_string(i); };
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(cache.emplace(text(i), "Eintrag " + std::to_string(i)));
  EXPECT_FALSE(cache.emplace(text(7), "second"));
  EXPECT_EQ(cache.size(), 20000u);
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(cache.at(text(i)), "Eintrag " + std::to_string(i)) << i;
  EXPECT_EQ(cache.find("Entry 20000"), nullptr);
  EXPECT_EQ(cache.find(""), nullptr);
  EXPECT_THROW(cache.at("Entry -1"), std::out_of_range);
  EXPECT_EQ(cache.answer("Entry 3"), "Eintrag 3");
  EXPECT_EQ(cache.answer("Not filed"), "Not filed");
  EXPECT_EQ(cache.size(), 20001u);

  // Equal whatever the order the entries came in; a different translation
  // or a missing entry makes them differ.
  translation_cache a{{"one", "eins"}, {"two", "zwei"}}, b{{"two", "zwei"}, {"one", "eins"}};
  EXPECT_EQ(a, b);
  b["one"] = "ein";
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(a == (translation_cache{{"one", "eins"}}));
  a.clear();
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.find("one"), nullptr);
  a["three"] = "drei";
  EXPECT_EQ(a, (translation_cache{{"three", "drei"}}));
}

TEST(GoogleTranslate, LanguagesAndTranslation) {
  // The list at hand: from a service that offered less.
  http_server before;
  before.serve("/languages", R"([{"code":"de","name":"German"}])", 200, "application/json");
  setenv("KALVORA_TRANSLATE", (before.base_url() + "/").c_str(), 1);
  ASSERT_EQ(google_get_translation_languages(), std::vector<std::string>{"German"});

  http_server server;
  server.serve("/languages",
               R"([{"code":"en","name":"English"},{"code":"de","name":"German"},)"
               R"({"code":"x"},{"name":"no code"},42])",
               200, "application/json");
  server.serve("/translate", R"({"translatedText":"Hallo Welt"})", 200, "application/json");
  setenv("KALVORA_TRANSLATE", (server.base_url() + "/").c_str(), 1);

  // A name the list at hand lacks (kept from an earlier version, or the
  // service's list changed since) sends for the list first.
  EXPECT_EQ(google_translate("English", "German", "Hello world"), "Hallo Welt");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[1].method, "POST");
  const auto body = nlohmann::json::parse(requests[1].body);
  // The chosen language names travel as the service's codes.
  EXPECT_EQ(body["source"], "en");
  EXPECT_EQ(body["target"], "de");
  EXPECT_EQ(body["q"], "Hello world");
  // Entries without a code are left out; one without a name goes by its code.
  EXPECT_EQ(google_get_translation_languages(),
            (std::vector<std::string>{"English", "German", "x"}));
  // A code is taken as it is.
  EXPECT_EQ(google_translate("auto", "fr", "Hello"), "Hallo Welt");
}

TEST(GoogleTranslate, FailuresGiveNoValue) {
  http_server server;
  setenv("KALVORA_TRANSLATE", server.base_url().c_str(), 1);
  struct answer {
    std::string body;
    int status;
    std::string told;  // what stderr says of the failed translation
  };
  const answer answers[] = {
      {R"({"error":"target language not supported"})", 400, "translation: a translation failed: "},
      {R"({"error":"slow down"})", 200, "translation: a translation failed: slow down\n"},
      {"<html>bad gateway</html>", 502, "translation: a translation failed: "},
      {"not json", 200, "translation: a translation failed: unreadable answer: "},
      {R"({"translatedText":42})", 200, "translation: a translation failed: answer without a translation\n"},
      {std::string(2 * 1024 * 1024, ' '), 200, "translation: a translation failed: "},  // over the answer cap
  };
  for (const auto& a : answers) {
    server.serve("/translate", a.body, a.status, "application/json");
    server.serve("/languages", a.body, a.status, "application/json");
    testing::internal::CaptureStderr();
    EXPECT_EQ(google_translate("en", "de", "Hello"), std::nullopt) << a.body.substr(0, 40);
    // A first translation asks for the language list too, which says its own.
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr(a.told)) << a.body.substr(0, 40);
    EXPECT_TRUE(google_get_translation_languages().empty()) << a.body.substr(0, 40);
  }
  EXPECT_EQ(google_translate("", "de", "Hello"), std::nullopt);

  // No answer within the time limit: given up well before the late answer.
  server.serve("/translate", R"({"translatedText":"late"})");
  // The bound, ten times the 300 ms limit, sits far from the answer.
  const auto late = testsupport::scaled(std::chrono::milliseconds(15000));
  server.delay("/translate", late);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(google_translate("en", "de", "Hello", 300), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, late / 5);

  // No service configured.
  setenv("KALVORA_TRANSLATE", "", 1);
  EXPECT_EQ(google_translate("en", "de", "Hello"), std::nullopt);
}
