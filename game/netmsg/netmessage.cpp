#include <limits>
#include <string>

#include "engine/util/variable_management.h"
#include "game/netmsg/netloop.h"
#include "net/numbers.h"

// The texts of these failures name the field, never its content: a field
// may hold a password.

const std::string& netmessage::field(std::size_t i) const {
  if (i >= fields.size()) throw bad_message("field " + std::to_string(i) + " is missing");
  return fields[i];
}

double netmessage::number(std::size_t i) const {
  const std::string& text = field(i);
  try {
    return string_to_number(text);
  } catch (const std::logic_error&) {
    throw bad_message("field " + std::to_string(i) + " is not a number");
  }
}

long long netmessage::whole(std::size_t i) const {
  const std::string& text = field(i);
  try {
    return to_whole(text);
  } catch (const std::logic_error&) {
    throw bad_message("field " + std::to_string(i) + " is not a whole number");
  }
}

int netmessage::integer(std::size_t i) const {
  long long value = whole(i);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    throw bad_message("field " + std::to_string(i) + " is out of range");
  }
  return static_cast<int>(value);
}

std::string netmessage::rest() const {
  std::string lead = field(0) + " ";
  return message.compare(0, lead.size(), lead) == 0 ? message.substr(lead.size()) : "";
}

std::vector<std::string> split_fields(const std::string& text) { return string_split(text, " ", true); }

std::vector<std::string> split_map_edit_fields(const std::string& text) {
  if (text.find(FIELD_SEPARATOR) != std::string::npos) return string_split(text, FIELD_SEPARATOR, true);
  return split_fields(text);
}
