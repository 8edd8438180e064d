#pragma once

// An allocator for big tables read at random (a map's spatial index): a
// block of 2 MiB or more is placed on 2 MiB boundaries and offered to the
// kernel for huge pages, so that a lookup wandering through tens of
// megabytes does not also miss the address translation cache at every
// step. Smaller blocks come from the usual heap.

#include <cstddef>
#include <new>

void* huge_pages_allocate(std::size_t bytes, std::size_t alignment);
void huge_pages_free(void* p, std::size_t bytes, std::size_t alignment) noexcept;

// Offers to the kernel for huge pages the 2 MiB pieces that lie whole in
// `bytes` from `block`: only advice, which pages not yet written take.
void advise_huge_pages(void* block, std::size_t bytes);

// Room in `list` for `n` elements, whose part not yet written is offered
// for huge pages: for a list of the usual heap that a big map fills an
// element at a time, so that it takes a page fault per 2 MiB rather than
// per 4 KiB (on the biggest maps the faults were a good part of an
// addition's cost).
template <class List>
void reserve_on_huge_pages(List& list, std::size_t n) {
  if (n <= list.capacity()) return;
  list.reserve(n);
  advise_huge_pages(list.data() + list.size(), (list.capacity() - list.size()) * sizeof(*list.data()));
}

template <class T>
struct huge_pages_allocator {
  using value_type = T;
  huge_pages_allocator() = default;
  template <class U>
  huge_pages_allocator(const huge_pages_allocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(huge_pages_allocate(n * sizeof(T), alignof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { huge_pages_free(p, n * sizeof(T), alignof(T)); }
  template <class U>
  bool operator==(const huge_pages_allocator<U>&) const {
    return true;
  }
};
