#include "engine/util/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// A table grows from heap blocks into huge-page blocks and shrinks back:
// every block goes back the way it came (the sanitizer build checks the
// pairing) and the contents survive each move.
TEST(HugePages, TablesKeepTheirContentsAcrossTheHugePageSize) {
  std::vector<std::uint32_t, huge_pages_allocator<std::uint32_t>> table;
  for (std::uint32_t i = 0; i < (3u << 20); ++i) table.push_back(i * 7);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table.data()) % (std::uintptr_t{2} << 20), 0u);
  for (std::uint32_t i = 0; i < table.size(); i += 4099) ASSERT_EQ(table[i], i * 7);
  table.resize(1000);
  table.shrink_to_fit();
  for (std::uint32_t i = 0; i < table.size(); ++i) ASSERT_EQ(table[i], i * 7);

  struct alignas(64) line {
    char bytes[64];
  };
  std::vector<line, huge_pages_allocator<line>> lines(3);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(lines.data()) % 64, 0u);
}

// Blocks just below, at and above 2 MiB: from 2 MiB on each lies on a 2 MiB
// boundary, and each goes back the way it came (the sanitizer build checks
// the pairing), the edge itself too.
TEST(HugePages, BlocksAroundTheHugePageSizeGoBackTheWayTheyCame) {
  constexpr std::size_t huge_page = std::size_t{2} << 20;
  for (const std::size_t bytes : {huge_page - 64, huge_page, huge_page + 64, 2 * huge_page}) {
    auto* block = static_cast<char*>(huge_pages_allocate(bytes, 64));
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    EXPECT_EQ(at % 64, 0u) << bytes;
    if (bytes >= huge_page) {
      EXPECT_EQ(at % huge_page, 0u) << bytes;
    }
    block[0] = 1;
    block[bytes - 1] = 1;
    huge_pages_free(block, bytes, 64);
  }
}
