#pragma once

// A list of texts that mirrors a list of slots: each text keeps the slot it
// was added at, and a removed one leaves its slot empty instead of moving
// every text after it, so taking out or replacing one text costs that text
// alone however long the list is. Read as a list, it holds the texts of the
// slots that are not empty, in slot order.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

class slot_texts {
 public:
  slot_texts() = default;
  slot_texts(std::vector<std::string> texts) { *this = std::move(texts); }
  slot_texts(std::initializer_list<std::string> texts) : slot_texts(std::vector(texts)) {}
  slot_texts& operator=(std::vector<std::string> texts) {
    texts_ = std::move(texts);
    present_.assign(texts_.size(), true);
    count_ = texts_.size();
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
  void push_back(std::string text) {
    texts_.push_back(std::move(text));
    present_.push_back(true);
    ++count_;
  }
  // Empties a slot; nothing for a slot out of range or already empty.
  void erase_slot(std::size_t slot) {
    if (slot >= texts_.size() || !present_[slot]) return;
    texts_[slot] = std::string();
    present_[slot] = false;
    --count_;
  }
  // Replaces the text of a slot that is not empty.
  void set_slot(std::size_t slot, std::string text) {
    if (slot < texts_.size() && present_[slot]) texts_[slot] = std::move(text);
  }
  // Drops the empty slots; the texts keep their order.
  void compact() {
    std::size_t to = 0;
    for (std::size_t from = 0; from < texts_.size(); ++from) {
      if (!present_[from]) continue;
      if (to != from) texts_[to] = std::move(texts_[from]);
      ++to;
    }
    texts_.resize(to);
    present_.assign(to, true);
  }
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
};
