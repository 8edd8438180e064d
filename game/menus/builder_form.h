#pragma once

// Builder forms: the map builder gives the values of one object (a zone, a
// door, a reverb area ...) by answering a fixed series of text prompts.
//
// A form spec is a text of lines joined by "\n", each "key=prompt": the key
// is what comes before the line's first "=", the prompt everything after it
// (further "=" included). TABs carry no meaning and are removed first.
//
//   if (auto answers = builder_input(chest_form)) send(answers->str("minx"));

#include <optional>
#include <string>
#include <vector>

// The answers of one completed form: the keys and the typed answers, paired
// by position, in form order. Kept exactly as given; read-only.
class binput {
 public:
  binput(std::vector<std::string> names, std::vector<std::string> input)
      : indata(std::move(input)), innames(std::move(names)) {}

  // The answer of the first field named `val` (exact comparison), as typed;
  // "" when no field has that name.
  std::string str(const std::string& val) const;
  // That answer as string_to_number reads it (a text that is no number
  // throws std::invalid_argument); -1 when no field has that name.
  double num(const std::string& val) const;

  std::vector<std::string> indata;   // the answers
  std::vector<std::string> innames;  // the keys

 private:
  // Position of the first field named `val`, or indata.size() when none
  // (also when the answers run short of the names).
  std::size_t find(const std::string& val) const;
};

// The lines of a text, cut at every "\n" (empty pieces kept).
std::vector<std::string> delinear(const std::string& text);

// Asks the form's prompts one after the other (the text prompt, prompt
// only); an empty line asks nothing and adds no field. Returns the answers, or nothing when `spec` is "" (nothing asked,
// nothing said) or when an answer is "" (a cancelled or empty entry):
// "canceled" is spoken once and the remaining prompts are not asked. Any
// other answer, a lone blank included, is taken as typed.
std::optional<binput> builder_input(const std::string& spec);
