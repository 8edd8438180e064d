/*
 * Keeps keyword rows in order of arrival and lets several share a keyword. One index gives a
 * keyword's first row, another links each row to the next with the same keyword, and a lookup
 * walks these links to the first row whose field-count guard fits.
 */
#include "game/netmsg/netloop.h"

keyword_chain::keyword_chain(std::initializer_list<keyword_row> rows) {
  for (const keyword_row& row : rows) push_back(row);
}

keyword_chain& keyword_chain::operator=(std::initializer_list<keyword_row> rows) {
  rows_.clear();
  first_.clear();
  next_.clear();
  for (const keyword_row& row : rows) push_back(row);
  return *this;
}

void keyword_chain::push_back(const keyword_row& row) {
  const std::size_t at = rows_.size();
  rows_.push_back(row);
  next_.push_back(none);
  const auto [it, added] = first_.try_emplace(row.keyword, at);
  if (added) return;
  std::size_t last = it->second;
  while (next_[last] != none) last = next_[last];
  next_[last] = at;
}

const keyword_row* keyword_chain::find(std::string_view keyword, std::size_t fields) const {
  const auto it = first_.find(keyword);
  if (it == first_.end()) return nullptr;
  for (std::size_t i = it->second; i != none; i = next_[i]) {
    const keyword_row& row = rows_[i];
    // A maximum of 0 means no upper limit.
    if (fields >= row.min_fields && (row.max_fields == 0 || fields <= row.max_fields)) return &row;
  }
  return nullptr;
}
