#include "engine/util/open_link.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "engine/util/child_process.h"
#include "engine/util/utf8.h"

namespace {

bool starts_with_nocase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(b)) == a; });
}

// Code points that are invisible or change how the text around them is
// shown or cut: a link holding one can read as another address than it is.
// C0 and C1 controls, blanks, line and paragraph separators, and the
// format characters (bidirectional marks, embeddings, overrides and
// isolates, zero-width and invisible operators, byte-order mark, tags).
bool hidden_or_control(char32_t c) {
  static constexpr struct {
    char32_t first, last;
  } refused[] = {
      {0x00, 0x20},       {0x7F, 0xA0},       {0xAD, 0xAD},       {0x600, 0x605},   {0x61C, 0x61C},
      {0x6DD, 0x6DD},     {0x70F, 0x70F},     {0x890, 0x891},     {0x8E2, 0x8E2},   {0x1680, 0x1680},
      {0x180E, 0x180E},
      {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x206F},   {0x3000, 0x3000}, {0xFEFF, 0xFEFF},
      {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
      {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
  };
  return std::any_of(std::begin(refused), std::end(refused),
                     [c](const auto& r) { return c >= r.first && c <= r.last; });
}

// The code points of well-formed UTF-8 text.
std::u32string code_points(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(c);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

// The part of an http or https address between "//" and the path: where
// browsers read the host. An "@" there puts user information before the
// host, so "https://bank.example@evil.example" opens evil.example.
bool has_user_information(const std::string& url) {
  const std::size_t start = url.find("//") + 2;
  const std::size_t end = url.find_first_of("/?#\\", start);
  return url.find('@', start) < end;
}

}  // namespace

bool is_web_link(const std::string& url) {
  if (!starts_with_nocase(url, "http://") && !starts_with_nocase(url, "https://")) return false;
  if (!is_utf8(url) || has_user_information(url)) return false;
  const std::u32string points = code_points(url);
  return std::none_of(points.begin(), points.end(), hidden_or_control);
}

bool open_link(const std::string& url) {
  if (!is_web_link(url)) return false;
  int error = 0;
  const pid_t pid = start_child({"xdg-open", url}, child_setup{}, error);
  if (pid < 0) return false;
  // Reaped in the background so no zombie is left; the browser runs on.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}
