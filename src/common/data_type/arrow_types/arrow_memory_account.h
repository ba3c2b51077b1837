// One account for everything the IPC reader allocates for a file: its arrays, their buffers,
// its lists of where things lie, the copies of the file's metadata and the decompressors' own
// memory all come from it, so that the limit holds whatever the reader holds, and past it the
// file is refused instead of read. Large blocks are mapped pages that grow in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <new>
#include <string>
#include <string_view>
#include <variant>

namespace velmoran {

// Blocks of at least this many bytes are pages mapped apart, which grow in place; smaller ones
// come from the heap, which may copy one as it grows: never more than this much.
inline constexpr std::size_t kMappedBlockBytes = std::size_t{1} << 20;

// What the heap holds for a block of `bytes`, its own header and rounding included, as the
// account counts it: a block's bytes alone would leave out up to 24 more for each of the
// reader's many small blocks.
std::size_t heap_block_bytes(std::size_t bytes, std::size_t alignment = alignof(std::max_align_t));

// What the block that std::make_shared<T> makes holds: T beside its two counts and the
// pointer to the block's functions.
template <typename T>
std::size_t shared_block_bytes() {
  return heap_block_bytes(sizeof(T) + 2 * sizeof(void*));
}

// What the reader is doing as it allocates, for a refusal to name: a kind ("the offsets")
// and, where there is one, the column it is for. Both outlive the step.
struct ArrowAccountStep {
  std::string_view kind = "the reader's bookkeeping";
  std::string_view column;
};

// Thrown by the account past its limit. It never leaves the reader, which turns it into the
// reason why the file is refused while the names its step shows, the schema's, still live:
// it holds no copy of them, which would be made when the account has no room left, so that
// making one allocates nothing and cannot fail.
class ArrowAccountExceeded : public std::bad_alloc {
 public:
  ArrowAccountExceeded(std::uint64_t asked, std::uint64_t held, std::uint64_t limit,
                       ArrowAccountStep step) noexcept
      : asked_(asked), held_(held), limit_(limit), kind_(step.kind), column_(step.column) {}

  const char* what() const noexcept override { return "the Arrow reader's account is spent"; }
  // "the reader would hold more than the L bytes it may for a file: A bytes for the offsets
  // of column x, with H held"
  std::string reason() const;

 private:
  std::uint64_t asked_;
  std::uint64_t held_;
  std::uint64_t limit_;
  std::string_view kind_;
  std::string_view column_;
};

class ArrowMemoryAccount final : public std::pmr::memory_resource {
 public:
  explicit ArrowMemoryAccount(std::uint64_t limit) : limit_(limit) {}
  ArrowMemoryAccount(const ArrowMemoryAccount&) = delete;
  ArrowMemoryAccount& operator=(const ArrowMemoryAccount&) = delete;

  std::uint64_t limit() const { return limit_; }
  std::uint64_t held() const { return held_; }
  std::uint64_t peak() const { return peak_; }

  // Counts `bytes` held, or throws ArrowAccountExceeded when they pass the limit.
  void take(std::uint64_t bytes);
  void give_back(std::uint64_t bytes) noexcept { held_ -= bytes; }
  // The same for a block the account maps or takes from malloc itself, which the batch's
  // budget is charged for as well (charge_to_batch).
  void take_outside(std::uint64_t bytes);
  void give_back_outside(std::uint64_t bytes) noexcept;
  // Throws as `take` would, holding nothing: a refusal of what the reader is about to take.
  void check_room(std::uint64_t bytes) const;

  // Blocks of bytes that grow: large ones are pages mapped apart, which grow in place (or
  // move without a copy) and cost only their growth; small ones come from the heap, where a
  // block that grows holds its old and new bytes while it is copied.
  void* allocate_block(std::size_t bytes);
  void* resize_block(void* block, std::size_t old_bytes, std::size_t new_bytes);
  void free_block(void* block, std::size_t bytes) noexcept;

  // For the decompressors, which call back from C and must see a null instead of an exception:
  // an allocation refused gives null and is remembered, and `throw_if_refused` throws it, so
  // that the decompressor's failure that follows is not taken for a fault of the data. Past the
  // limit it is ArrowAccountExceeded; refused by the batch's budget or by malloc, the
  // std::bad_alloc any other allocation of the batch throws. The first refusal is the one kept.
  void* try_allocate(std::size_t bytes) noexcept;
  void free_allocated(void* block) noexcept;
  void throw_if_refused();

  ArrowAccountStep step() const { return step_; }
  void set_step(ArrowAccountStep step) { step_ = step; }

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
  bool nothing_refused() const noexcept { return std::holds_alternative<std::monostate>(refused_); }
  // Remembers a refusal by the batch's budget or by malloc; gives the null the caller sees.
  void* refused_outside() noexcept;

  std::uint64_t limit_;
  std::uint64_t held_ = 0;
  std::uint64_t peak_ = 0;
  ArrowAccountStep step_;
  std::variant<std::monostate, ArrowAccountExceeded, std::bad_alloc> refused_;
  bool mapped_any_ = false;  // whether a large block was mapped yet
};

// Names the step the reader is in on `account` while it lives; the step before comes back
// after it.
class ArrowAccountScope {
 public:
  ArrowAccountScope(ArrowMemoryAccount& account, ArrowAccountStep step)
      : account_(account), before_(account.step()) {
    account.set_step(step);
  }
  ~ArrowAccountScope() { account_.set_step(before_); }
  ArrowAccountScope(const ArrowAccountScope&) = delete;
  ArrowAccountScope& operator=(const ArrowAccountScope&) = delete;

 private:
  ArrowMemoryAccount& account_;
  ArrowAccountStep before_;
};

}  // namespace velmoran
