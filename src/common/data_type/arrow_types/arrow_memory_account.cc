#include "common/data_type/arrow_types/arrow_memory_account.h"

#include <fmt/format.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "common/memory/batch_budget.h"
#include "common/memory/freed_memory.h"

namespace velmoran {
namespace {

constexpr std::size_t kPageBytes = 4096;
// What the decompressors' allocations carry before their bytes: their size.
constexpr std::size_t kSizeHeader = alignof(std::max_align_t);
// The heap's chunks: a word of size before the bytes, a multiple of 16, at least 32. From this
// size on, the allocator's first threshold, a chunk may be mapped apart, a word more in whole
// pages: the allocator raises the threshold as mapped chunks are freed, and the client fixes
// it at 32 MiB (keep_freed_memory_for_the_next_batch), so that such a chunk may come from the
// heap as well. Counted as mapped, it is counted at least at what it holds either way.
constexpr std::size_t kChunkHeader = sizeof(std::size_t);
constexpr std::size_t kChunkAlignment = 16;
constexpr std::size_t kSmallestChunk = 32;
constexpr std::size_t kHeapMappedBytes = std::size_t{128} << 10;

bool is_large(std::size_t bytes) { return bytes >= kMappedBlockBytes; }

// Both saturate, so that a size past any limit stays past it.
std::size_t saturating_sum(std::size_t a, std::size_t b) {
  return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max()
                                                         : a + b;
}
std::size_t rounded_up(std::size_t bytes, std::size_t unit) {
  const std::size_t padded = saturating_sum(bytes, unit - 1);
  return padded == std::numeric_limits<std::size_t>::max() ? padded : padded / unit * unit;
}

// What a block of `bytes` holds: whole pages when it is mapped.
std::size_t held_for(std::size_t bytes) {
  return is_large(bytes) ? rounded_up(bytes, kPageBytes) : heap_block_bytes(bytes);
}

void* mapped(std::size_t bytes) {
  void* block =
      mmap(nullptr, held_for(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

}  // namespace

std::size_t heap_block_bytes(std::size_t bytes, std::size_t alignment) {
  // A block aligned past the chunks' own alignment is cut from a chunk that much larger.
  const std::size_t aligned = saturating_sum(bytes, alignment > kChunkAlignment ? alignment : 0);
  const std::size_t chunk =
      std::max(kSmallestChunk, rounded_up(saturating_sum(aligned, kChunkHeader), kChunkAlignment));
  // A mapped chunk is the heap's chunk for the block and a word more, in whole pages.
  return aligned >= kHeapMappedBytes ? rounded_up(saturating_sum(chunk, kChunkHeader), kPageBytes)
                                     : chunk;
}

std::string ArrowAccountExceeded::reason() const {
  const std::string column = column_.empty() ? "" : fmt::format(" of column {}", column_);
  return fmt::format(
      "the reader would hold more than the {} bytes it may for a file: {} bytes for {}{}, with "
      "{} held",
      limit_, asked_, kind_, column, held_);
}

void ArrowMemoryAccount::take(std::uint64_t bytes) {
  check_room(bytes);
  held_ += bytes;
  peak_ = std::max(peak_, held_);
}

void ArrowMemoryAccount::check_room(std::uint64_t bytes) const {
  if (bytes > limit_ - held_) throw ArrowAccountExceeded(bytes, held_, limit_, step_);
}

void* ArrowMemoryAccount::do_allocate(std::size_t bytes, std::size_t alignment) {
  const std::size_t held = heap_block_bytes(bytes, alignment);
  take(held);
  try {
    return ::operator new(bytes, std::align_val_t(alignment));
  } catch (...) {
    give_back(held);
    throw;
  }
}

void ArrowMemoryAccount::do_deallocate(void* block, std::size_t bytes, std::size_t alignment) {
  ::operator delete(block, std::align_val_t(alignment));
  give_back(heap_block_bytes(bytes, alignment));
}

// The blocks the account maps or takes from malloc itself are the batch's too.
void ArrowMemoryAccount::take_outside(std::uint64_t bytes) {
  take(bytes);
  if (!charge_to_batch(bytes)) {
    give_back(bytes);
    throw std::bad_alloc();
  }
}

void ArrowMemoryAccount::give_back_outside(std::uint64_t bytes) noexcept {
  give_back(bytes);
  release_from_batch(bytes);
}

void* ArrowMemoryAccount::allocate_block(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  take_outside(held_for(bytes));
  if (is_large(bytes) && !mapped_any_) {
    // The heap's free pages, which the answer's copies left, would be reused by a block from
    // the heap but not by mapped pages: given back first, they are not resident beside them.
    mapped_any_ = true;
    FreedMemoryMark none;
    give_back_freed_memory(none, /*kept=*/0);
  }
  void* block = is_large(bytes) ? mapped(bytes) : std::malloc(bytes);
  if (block == nullptr) {
    give_back_outside(held_for(bytes));
    throw std::bad_alloc();
  }
  return block;
}

void ArrowMemoryAccount::free_block(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (is_large(bytes)) {
    munmap(block, held_for(bytes));
  } else {
    std::free(block);
  }
  give_back_outside(held_for(bytes));
}

void* ArrowMemoryAccount::resize_block(void* block, std::size_t old_bytes, std::size_t new_bytes) {
  if (block == nullptr) return allocate_block(new_bytes);
  if (new_bytes == 0) {
    free_block(block, old_bytes);
    return nullptr;
  }
  const std::size_t old_held = held_for(old_bytes);
  const std::size_t new_held = held_for(new_bytes);
  if (is_large(old_bytes) && is_large(new_bytes)) {
    if (new_held > old_held) take_outside(new_held - old_held);
    void* moved = mremap(block, old_held, new_held, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) {
      if (new_held > old_held) give_back_outside(new_held - old_held);
      throw std::bad_alloc();
    }
    if (new_held < old_held) give_back_outside(old_held - new_held);
    return moved;
  }
  if (!is_large(old_bytes) && !is_large(new_bytes)) {
    // The heap may copy the block: its old bytes are held until it has.
    take_outside(new_held);
    void* moved = std::realloc(block, new_bytes);
    if (moved == nullptr) {
      give_back_outside(new_held);
      throw std::bad_alloc();
    }
    give_back_outside(old_held);
    return moved;
  }
  // Between the heap and mapped pages: a copy, of a small block's bytes at the most.
  void* moved = allocate_block(new_bytes);
  std::memcpy(moved, block, std::min(old_bytes, new_bytes));
  free_block(block, old_bytes);
  return moved;
}

void* ArrowMemoryAccount::try_allocate(std::size_t bytes) noexcept {
  const std::uint64_t held = bytes > limit_ ? std::numeric_limits<std::uint64_t>::max()
                                            : heap_block_bytes(bytes + kSizeHeader);
  if (held > limit_ - held_) {
    if (nothing_refused()) refused_.emplace<ArrowAccountExceeded>(bytes, held_, limit_, step_);
    return nullptr;
  }
  if (!charge_to_batch(held)) return refused_outside();
  auto* block = static_cast<unsigned char*>(std::malloc(bytes + kSizeHeader));
  if (block == nullptr) {
    release_from_batch(held);
    return refused_outside();
  }
  held_ += held;
  peak_ = std::max(peak_, held_);
  std::memcpy(block, &bytes, sizeof bytes);
  return block + kSizeHeader;
}

void ArrowMemoryAccount::free_allocated(void* bytes) noexcept {
  if (bytes == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(bytes) - kSizeHeader;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  std::free(block);
  give_back_outside(heap_block_bytes(size + kSizeHeader));
}

void* ArrowMemoryAccount::refused_outside() noexcept {
  if (nothing_refused()) refused_.emplace<std::bad_alloc>();
  return nullptr;
}

void ArrowMemoryAccount::throw_if_refused() {
  const auto refused = std::exchange(refused_, std::monostate{});
  std::visit(
      [](const auto& refusal) {
        if constexpr (!std::is_same_v<decltype(refusal), const std::monostate&>) throw refusal;
      },
      refused);
}

}  // namespace velmoran
