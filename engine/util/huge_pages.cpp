/*
 * Serves blocks below 2 MiB from operator new and larger ones from aligned_alloc, with advice to
 * the kernel. The size alone picks the route, so freeing needs the same byte count as allocating.
 */
#include "engine/util/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {
constexpr std::size_t huge_page = std::size_t{2} << 20;
}

void* huge_pages_allocate(std::size_t bytes, std::size_t alignment) {
  if (bytes < huge_page) {
    if (void* p = ::operator new(bytes, std::align_val_t{alignment}, std::nothrow)) return p;
    throw std::bad_alloc();
  }
  // aligned_alloc is given a whole multiple of the alignment: 3 MiB becomes 4 MiB.
  const std::size_t rounded = (bytes + huge_page - 1) / huge_page * huge_page;
  void* p = std::aligned_alloc(huge_page, rounded);
  if (!p) throw std::bad_alloc();
  // Only advice: where the kernel has no huge page to give, small ones serve.
  ::madvise(p, rounded, MADV_HUGEPAGE);
  return p;
}

void huge_pages_free(void* p, std::size_t bytes, std::size_t alignment) noexcept {
  if (!p) return;
  if (bytes < huge_page) ::operator delete(p, std::align_val_t{alignment});
  else std::free(p);
}

void advise_huge_pages(void* block, std::size_t bytes) {
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  // The start rounds up and the end down: 4 MiB starting at address 1 MiB leaves only the piece
  // from 2 to 4 MiB.
  const std::uintptr_t first = (start + huge_page - 1) / huge_page * huge_page;
  const std::uintptr_t end = (start + bytes) / huge_page * huge_page;
  if (first < end) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}
