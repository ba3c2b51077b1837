// One column of an Arrow result in a layout of our own, all record batches joined: one byte
// of validity per row, fixed-width values as little-endian bytes read with memcpy (so no
// read is misaligned), offsets widened to 64 bits whatever the file used, and views as the
// place and length of their bytes, which many of them may share. An array that
// the reader made holds its memory from the reader's account for the file, which its table
// owns: it must not outlive its table. A copy holds its own, from the default resource.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "common/data_type/arrow_types/arrow_block_vector.h"
#include "common/data_type/arrow_types/arrow_little_endian.h"
#include "common/data_type/arrow_types/arrow_type.h"

namespace velmoran {

// The bytes of one buffer of a column: a view of the answer's own bytes, where the file stores
// them as the column keeps them, or bytes of its own (decompressed, gathered or joined). A
// view holds its owner, so a copy of a column never outlives the bytes it shows.
class ArrowBytes {
 public:
  ArrowBytes() = default;
  ArrowBytes(BlockVector<std::uint8_t> bytes)  // NOLINT: implicit, as a block of bytes is one
      : own_(std::move(bytes)), bytes_(own_) {}
  ArrowBytes(std::shared_ptr<const void> owner, std::span<const std::uint8_t> bytes)
      : owner_(std::move(owner)), bytes_(bytes) {}
  ArrowBytes(const ArrowBytes& other) : own_(other.own_), owner_(other.owner_) { show(other); }
  ArrowBytes(ArrowBytes&& other) noexcept
      : own_(std::move(other.own_)), owner_(std::move(other.owner_)) {
    show(other);
    other.bytes_ = {};
  }
  // Takes the other's bytes when they are of `resource` or a view, copies them if not.
  ArrowBytes(ArrowBytes&& other, std::pmr::memory_resource* resource)
      : own_(std::move(other.own_), resource), owner_(std::move(other.owner_)) {
    show(other);
    other.bytes_ = {};
  }
  ArrowBytes& operator=(ArrowBytes other) noexcept {
    own_ = std::move(other.own_);
    owner_ = std::move(other.owner_);
    show(other);
    return *this;
  }

  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  bool is_view() const { return owner_ != nullptr; }
  // The block of bytes of its own, for a join to grow; empty for a view.
  BlockVector<std::uint8_t> take_own() && {
    bytes_ = {};
    owner_ = nullptr;
    return std::move(own_);
  }
  std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
  const std::uint8_t* begin() const { return data(); }
  const std::uint8_t* end() const { return data() + size(); }

  friend bool operator==(const ArrowBytes& a, const ArrowBytes& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  // Shows the view of `other`, or, when it owns its bytes, the bytes just taken from it.
  void show(const ArrowBytes& other) {
    bytes_ = owner_ ? other.bytes_ : std::span<const std::uint8_t>(own_);
  }

  BlockVector<std::uint8_t> own_;
  std::shared_ptr<const void> owner_;    // set for a view
  std::span<const std::uint8_t> bytes_;  // what it shows: the view, or its own bytes
};

// Rows [begin, end) of a node.
struct RowRange {
  std::size_t begin = 0;
  std::size_t end = 0;

  std::size_t size() const { return end - begin; }
  friend bool operator==(const RowRange&, const RowRange&) = default;
};

// Where element `k` of ranges of rows kept one after the other stands among the rows; past
// them, as far again.
std::size_t row_in(std::span<const RowRange> rows, std::size_t k);

// The type of an array: one of the types that its table holds for the file's fields, shared by
// the arrays of every record batch, which would otherwise each hold its names and timezones.
class ArrowTypeRef {
 public:
  ArrowTypeRef() = default;
  ArrowTypeRef(ArrowType type)  // NOLINT: implicit, for an array of a type of its own
      : type_(std::make_shared<const ArrowType>(std::move(type))) {}
  explicit ArrowTypeRef(std::shared_ptr<const ArrowType> type) : type_(std::move(type)) {}

  const ArrowType& operator*() const { return *type_; }
  const ArrowType* operator->() const { return type_.get(); }
  // The type of field `i` of this one, held by the same owner.
  ArrowTypeRef child(std::size_t i) const {
    return ArrowTypeRef(std::shared_ptr<const ArrowType>(type_, &type_->children[i].type));
  }

  friend bool operator==(const ArrowTypeRef& a, const ArrowTypeRef& b) {
    return a.type_ == b.type_ || (a.type_ && b.type_ && *a.type_ == *b.type_);
  }

 private:
  std::shared_ptr<const ArrowType> type_;
};

struct ArrowArray {
  using allocator_type = std::pmr::polymorphic_allocator<>;

  ArrowArray() = default;
  // An empty array whose memory comes from `allocator`'s resource.
  explicit ArrowArray(const allocator_type& allocator)
      : valid(allocator.resource()),
        offsets(allocator.resource()),
        lengths(allocator.resource()),
        children(allocator),
        node_rows(allocator) {}
  ArrowArray(const ArrowArray&) = default;
  ArrowArray(ArrowArray&&) noexcept = default;
  // As a list's element, from the list's resource: taken when of the same, copied if not.
  ArrowArray(ArrowArray&& other, const allocator_type& allocator)
      : type(std::move(other.type)),
        length(other.length),
        valid_from(other.valid_from),
        valid(std::move(other.valid), allocator.resource()),
        values(std::move(other.values), allocator.resource()),
        offsets(std::move(other.offsets), allocator.resource()),
        lengths(std::move(other.lengths), allocator.resource()),
        data(std::move(other.data), allocator.resource()),
        children(std::move(other.children), allocator),
        node_rows(std::move(other.node_rows), allocator),
        node_length(other.node_length) {}
  ArrowArray(const ArrowArray& other, const allocator_type& allocator)
      : ArrowArray(ArrowArray(other), allocator) {}
  // Takes the other's memory with its elements, as the move constructor does, whatever the
  // resource of either.
  ArrowArray& operator=(ArrowArray&& other) noexcept {
    if (this != &other) {
      this->~ArrowArray();
      new (this) ArrowArray(std::move(other));
    }
    return *this;
  }
  ArrowArray& operator=(const ArrowArray& other) { return *this = ArrowArray(other); }
  ~ArrowArray() = default;

  ArrowTypeRef type;
  std::size_t length = 0;
  // The validity of rows [valid_from, valid_from + valid.size()), one entry a row, 1 for a
  // valid one; every other row is valid. Empty when no element is null; after a join, the
  // record batches before the first with nulls and after the last need none.
  std::size_t valid_from = 0;
  BlockVector<std::uint8_t> valid;
  // Fixed-width types: `length` values of arrow_fixed_width bytes; Boolean: one byte each.
  ArrowBytes values;
  // Strings, binaries and variable-size lists: `length + 1` ascending offsets into `data`
  // or into the item child, from 0 to the size of either (empty when `length` is 0). Views:
  // `length` offsets, where the bytes of each element begin in `data`, in any order.
  BlockVector<std::uint64_t> offsets;
  // Views: the length of each element's bytes, `length` of them; empty for every other
  // type, whose elements end where the next one begins.
  BlockVector<std::uint32_t> lengths;
  // Strings and binaries: the bytes of every element, one after another. Views: the bytes
  // that they refer to, each kept once however many views share it, then those of the views
  // that hold their bytes themselves.
  ArrowBytes data;
  // Lists: the one item array; structs: one array per field, each `length` long.
  std::pmr::vector<ArrowArray> children;
  // The items of a list, where its null rows left some out: the ranges of the file's item
  // nodes (their record batches joined) that the elements are, ascending, one after the other;
  // empty when the elements are the nodes' first items. `node_length` counts the items of
  // those nodes, kept or not; 0 where nothing was left out.
  std::pmr::vector<RowRange> node_rows;
  std::size_t node_length = 0;

  bool is_null(std::size_t row) const {
    const std::size_t at = row - valid_from;  // past the validity, as wrapped below it
    return at < valid.size() && valid[at] == 0;
  }

  template <typename T>
  T value_at(std::size_t row) const {
    return load_little_endian<T>(values.data() + row * sizeof(T));
  }
  bool bool_at(std::size_t row) const { return values[row] != 0; }

  std::string_view bytes_at(std::size_t row) const {
    const std::size_t begin = static_cast<std::size_t>(offsets[row]);
    const std::size_t size =
        lengths.empty() ? static_cast<std::size_t>(offsets[row + 1]) - begin : lengths[row];
    return {reinterpret_cast<const char*>(data.data()) + begin, size};
  }
  // The bytes of the elements [begin, end) of a string or binary column together, as many as
  // they print, shared or not: from two offsets, or, for views, each element's length added.
  std::uint64_t element_bytes(std::size_t begin, std::size_t end) const;

  // The items of a list element as a range of the item child.
  struct ItemRange {
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  ItemRange items_at(std::size_t row) const;

  // Where element `row` stands in the file's nodes, as failures name it.
  std::size_t node_row(std::size_t row) const;
  // The elements of the file's nodes, kept or not.
  std::size_t node_items() const { return std::max(node_length, length); }

  friend bool operator==(const ArrowArray&, const ArrowArray&) = default;
};

// An array of `type` without elements (its children likewise), from `allocator`'s resource.
ArrowArray empty_arrow_array(const ArrowTypeRef& type,
                             const ArrowArray::allocator_type& allocator = {});

// What `array` and its children show of the answer's own bytes, which a join copies.
std::uint64_t viewed_bytes(const ArrowArray& array);

// The elements of `parts` (each of `type`, one per record batch, all from `allocator`'s
// resource) as one array, their offsets and the places of views shifted. Each buffer is the
// first part's grown in place by each other part just before that part's bytes are appended,
// and the part let go after: at its peak a join holds the joined buffer and one part (and, at most,
// a small first part's heap block while it moves to mapped pages, or a mapped block's bytes of
// room).
ArrowArray join_arrow_arrays(const ArrowTypeRef& type, std::pmr::vector<ArrowArray> parts);

}  // namespace velmoran
