/*
 * Runs a form spec as a series of prompts and keeps the answers for lookup by key. Keys and
 * answers grow in step, so equal positions belong together, and a cancelled form discards both
 * lists.
 */
#include "game/menus/builder_form.h"

#include "engine/speech/input.h"
#include "engine/speech/speech.h"
#include "engine/util/variable_management.h"

std::size_t binput::find(const std::string& val) const {
  // Stopping at the shorter list keeps a found position valid in indata, which leaves
  // indata.size() free to mean "not found".
  for (std::size_t i = 0; i < innames.size() && i < indata.size(); ++i) {
    if (innames[i] == val) return i;
  }
  return indata.size();
}

std::string binput::str(const std::string& val) const {
  const std::size_t i = find(val);
  return i < indata.size() ? indata[i] : std::string();
}

double binput::num(const std::string& val) const {
  const std::size_t i = find(val);
  return i < indata.size() ? string_to_number(indata[i]) : -1;
}

std::vector<std::string> delinear(const std::string& text) { return string_split(text, "\n", true); }

std::optional<binput> builder_input(const std::string& spec) {
  if (spec.empty()) return std::nullopt;
  std::vector<std::string> names;
  std::vector<std::string> answers;
  for (const std::string& line : delinear(string_replace(spec, "\t", "", true))) {
    if (line.empty()) continue;  // no field: nothing to ask
    const std::size_t eq = line.find('=');
    // Without a "=", eq is npos: the whole line becomes the key and the prompt is empty.
    names.push_back(line.substr(0, eq));
    const std::string answer = get_input(eq == std::string::npos ? std::string() : line.substr(eq + 1));
    if (answer.empty()) {
      speak("canceled");
      return std::nullopt;
    }
    answers.push_back(answer);
  }
  return binput(std::move(names), std::move(answers));
}
