/*
 * Cuts message text into fields at single blanks and hands them out by index, checked and
 * converted on the way. The typed reads all go through field(), so a short message raises
 * bad_message instead of reading past the vector. integer() narrows whole(), while coordinate()
 * and facing() build on number(). Splitting counts first and throws on too many fields before it
 * stores one.
 */
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  // Whatever logic_error the conversion raises becomes bad_message, so callers such as
  // optional_rate need to catch only that type.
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
  // Compared while still a long long: once cast, a value too large for int would be
  // indistinguishable from a valid one.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    throw bad_message("field " + std::to_string(i) + " is out of range");
  }
  return static_cast<int>(value);
}

double map_coordinate(double value) {
  if (!within_map(value)) throw bad_message("a coordinate lies beyond the map");
  return value;
}

double netmessage::coordinate(std::size_t i) const { return map_coordinate(number(i)); }

int netmessage::facing(std::size_t i) const {
  const std::optional<int> degrees = facing_in_circle(number(i));
  if (!degrees) throw bad_message("field " + std::to_string(i) + " is out of range");
  return *degrees;
}

// Inner blanks are kept, so "say a  b" gives "a  b". A message of one field has no blank after it
// to match and gives an empty text.
std::string netmessage::rest() const {
  std::string lead = field(0) + " ";
  return message.compare(0, lead.size(), lead) == 0 ? message.substr(lead.size()) : "";
}

namespace {

// Counted before splitting, so an oversized message costs no more than one
// pass over its text, and the fields are stored without regrowing. Sep is
// a char (one blank, found by the library's fastest search) or a text.
template <typename Sep>
std::size_t count_bounded(const std::string& text, Sep separator, std::size_t separator_size) {
  // There is one more field than separators, so an empty text counts as one empty field.
  std::size_t fields = 1;
  for (std::size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, at + separator_size)) {
    if (++fields > max_message_fields) {
      throw bad_message("more than " + std::to_string(max_message_fields) + " fields");
    }
  }
  return fields;
}

template <typename Sep>
std::vector<std::string> split_bounded(const std::string& text, Sep separator, std::size_t separator_size) {
  const std::size_t fields = count_bounded(text, separator, separator_size);
  std::vector<std::string> out;
  out.reserve(fields);
  std::size_t start = 0;
  // Adjacent separators leave an empty field between them: "a  b" splits into "a", "" and "b",
  // which shifts later indexes.
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator_size)
    out.emplace_back(text, start, at - start);
  out.emplace_back(text, start);
  return out;
}

}  // namespace

std::vector<std::string> split_fields(const std::string& text) { return split_bounded(text, ' ', 1); }

std::size_t count_fields(const std::string& text) { return count_bounded(text, ' ', 1); }

std::vector<std::string> split_map_edit_fields(const std::string& text) {
  constexpr std::string_view separator = FIELD_SEPARATOR;
  // A single separator anywhere selects this form, and blanks then stay inside the fields.
  if (text.find(separator) != std::string::npos) return split_bounded(text, separator, separator.size());
  return split_fields(text);
}

