/*
 * Keeps one row per keyword, with an index from the keyword to the row's position. Adding a
 * keyword again replaces its row in place, so the positions of the other rows stay valid.
 */
#include "game/netmsg/netloop.h"

keyword_table::keyword_table(std::initializer_list<keyword_row> rows) {
  for (const keyword_row& row : rows) push_back(row);
}

keyword_table& keyword_table::operator=(std::initializer_list<keyword_row> rows) {
  rows_.clear();
  at_.clear();
  for (const keyword_row& row : rows) push_back(row);
  return *this;
}

void keyword_table::push_back(const keyword_row& row) {
  const auto [it, added] = at_.try_emplace(row.keyword, rows_.size());
  if (!added) {
    // The key views the old row's keyword: it views the new one's from now.
    const std::size_t at = it->second;
    at_.erase(it);
    rows_[at] = row;
    at_.emplace(rows_[at].keyword, at);
    return;
  }
  rows_.push_back(row);
}

const keyword_row* keyword_table::find(std::string_view keyword, std::size_t fields) const {
  const auto it = at_.find(keyword);
  if (it == at_.end()) return nullptr;
  const keyword_row& row = rows_[it->second];
  // With a minimum and maximum of 12, 11 or 13 fields give null; a maximum of 0 sets no limit.
  if (fields < row.min_fields || (row.max_fields != 0 && fields > row.max_fields)) return nullptr;
  return &row;
}
