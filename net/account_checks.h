#pragma once

#include <string>

namespace net {

// What the player typed for a new account.
struct account_answers {
  std::string name;
  std::string email;
  std::string email_confirmation;
  std::string password;
  std::string password_confirmation;
  std::string gender;  // "" when the gender question was left with Escape
};

// The dialog text of the first check the answers fail, in the fixed order
// of the checks; nullptr when they pass them all.
const char* first_failed_check(const account_answers& a);

}  // namespace net
