#pragma once

// A list of texts that mirrors a list of slots: each text keeps the slot it
// was added at, and a removed one leaves its slot empty instead of moving
// every text after it, so taking out or replacing one text costs that text
// alone however long the list is. Read as a list, it holds the texts of the
// slots that are not empty, in slot order. Its empty slots are dropped by
// following the sweep of the list it mirrors (see slot_sweep), a share per
// edit, so that it stays numbered as that list.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/util/huge_pages.h"
#include "engine/world/slot_sweep.h"

class slot_texts {
 public:
  slot_texts() = default;
  slot_texts(std::vector<std::string> texts) { *this = std::move(texts); }
  slot_texts(std::initializer_list<std::string> texts) : slot_texts(std::vector(texts)) {}
  slot_texts& operator=(std::vector<std::string> texts) {
    texts_ = std::move(texts);
    present_.assign(texts_.size(), true);
    count_ = texts_.size();
    sweep_ = {};
    return *this;
  }
  slot_texts& operator=(std::initializer_list<std::string> texts) {
    return *this = std::vector(texts);
  }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;
    const_iterator() = default;
    const_iterator(const slot_texts* list, std::size_t slot) : list_(list), slot_(slot) { skip(); }
    reference operator*() const { return list_->texts_[slot_]; }
    pointer operator->() const { return &list_->texts_[slot_]; }
    const_iterator& operator++() {
      ++slot_;
      skip();
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++*this;
      return was;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.slot_ == b.slot_;
    }

   private:
    void skip() {
      while (slot_ < list_->texts_.size() && !list_->present_[slot_]) ++slot_;
    }
    const slot_texts* list_ = nullptr;
    std::size_t slot_ = 0;
  };
  using iterator = const_iterator;
  using value_type = std::string;
  using size_type = std::size_t;

  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, texts_.size()}; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The last text; the list must not be empty.
  const std::string& back() const {
    std::size_t slot = texts_.size() - 1;
    while (!present_[slot]) --slot;
    return texts_[slot];
  }

  // Slots used, empty ones included.
  std::size_t slots() const { return texts_.size(); }
  // Room for `slots` slots (address space until they are used).
  void reserve(std::size_t slots) {
    reserve_on_huge_pages(texts_, slots);
    present_.reserve(slots);
  }
  void push_back(std::string text) {
    texts_.push_back(std::move(text));
    present_.push_back(true);
    ++count_;
  }
  // Empties a slot; nothing for a slot out of range or already empty.
  void erase_slot(std::size_t slot) {
    if (slot >= texts_.size() || !present_[slot]) return;
    std::exchange(texts_[slot], std::string());  // its buffer freed, too
    present_[slot] = false;
    --count_;
  }
  // Replaces the text of a slot that is not empty.
  void set_slot(std::size_t slot, std::string text) {
    if (slot < texts_.size() && present_[slot]) texts_[slot] = std::move(text);
  }
  // Takes this list's sweep as far as `to`, the sweep of the list it
  // mirrors: one begun there begins here, and one over there runs to the
  // end here. The texts keep their order.
  void follow(const slot_sweep& to) {
    if (to.active && !sweep_.active) sweep_ = {0, 0, true};
    if (!sweep_.active) return;
    const bool ended = sweep_.advance(
        to.active ? to.read : texts_.size(), texts_.size(),
        [&](std::size_t slot) { return present_[slot]; },
        [&](std::size_t from, std::size_t into) {
          // Exchanged, not moved: a string moved into hands its old buffer
          // to the one moved from, which would hold it to the sweep's end.
          texts_[into] = std::exchange(texts_[from], std::string());
          present_[into] = true;
          present_[from] = false;
        });
    if (ended) {
      texts_.resize(sweep_.write);
      present_.resize(sweep_.write);
      sweep_ = {};
    }
  }
  const slot_sweep& sweep() const { return sweep_; }
  void clear() { *this = std::vector<std::string>(); }

  operator std::vector<std::string>() const { return {begin(), end()}; }
  friend bool operator==(const slot_texts& a, const std::vector<std::string>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const slot_texts& a, const slot_texts& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  std::vector<std::string> texts_;
  std::vector<bool> present_;
  std::size_t count_ = 0;
  slot_sweep sweep_;
};
