/*
 * Tests the typed account details against a fixed table and returns the text of the first failing
 * row. It only reads the answers and needs no connection, so it can run before anything is sent.
 */
#include "net/account_checks.h"

namespace net {

namespace {
bool has_blank(const std::string& text) { return text.find(' ') != std::string::npos; }
}  // namespace

const char* first_failed_check(const account_answers& a) {
  struct check {
    bool fails;
    const char* text;
  };
  // Every condition is worked out while the table is built; the row order only decides which text
  // wins. An empty e-mail also lacks '@', but is reported as empty because that row comes first.
  const check checks[] = {
      {a.name.empty(), "Username cannot be empty."},
      {has_blank(a.name), "Username cannot contain spaces."},
      {a.email.empty(), "Email cannot be empty."},
      {has_blank(a.email), "Email cannot contain spaces."},
      {a.email.find('@') == std::string::npos, "Email must contain '@' symbol."},
      {a.email_confirmation.empty(), "Please confirm your email."},
      {a.email_confirmation != a.email, "Email confirmation does not match."},
      {a.password.empty(), "Password cannot be empty."},
      {has_blank(a.password), "Password cannot contain spaces."},
      {a.password_confirmation.empty(), "Please confirm your password."},
      {has_blank(a.password_confirmation), "Password confirmation cannot contain spaces."},
      {a.password_confirmation != a.password, "Password confirmation does not match."},
      {a.gender.empty(), "Please select your gender."},
  };
  for (const check& c : checks) {
    // The texts are string literals, so the returned pointer outlives the table.
    if (c.fails) return c.text;
  }
  return nullptr;
}

}  // namespace net
