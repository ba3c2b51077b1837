// The reader of one record batch's columns, over the walk of its nodes and buffers: each node
// keeps some of its rows (all rows of a column or of a struct's field; of a list's items those
// of the rows that use their items), and of its buffers only the bytes that those rows use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/data_type/arrow_types/arrow_array.h"
#include "common/data_type/arrow_types/arrow_batch_cursor_internal.h"

namespace velmoran {

using Bytes = std::span<const std::uint8_t>;

Failure<TextFailure> too_short(std::string_view column, std::string_view what, std::uint64_t size,
                               std::uint64_t needed);

// The validity of a struct or fixed-size list around a node, each of its kept rows covering
// `stride` kept rows of the node, one after the other.
struct EnclosingValidity {
  std::span<const std::uint8_t> valid;  // empty: every row valid
  std::size_t stride = 1;
};

// Two questions about a node's kept rows. Which of them mean something (`uses`): the valid
// ones, or all of a struct's list field, as a path takes its steps from the items of its row
// whatever that row's null flag; and of those only the rows that every struct and fixed-size
// list around the node leaves valid, as a null struct element is None before its fields are
// looked at. And which keep the bytes they point at (their data, their view's bytes or their
// items; `keeps`): those that mean something, and any whose span is too short to be worth a
// range apart. Every check of a row's bytes asks the first alone, since the bytes a row keeps
// for cheapness are never looked at.
struct RowUse {
  std::span<const std::uint8_t> own;  // empty: every row
  std::span<const EnclosingValidity> enclosing;
  // A span of data or items no longer than this is kept whatever its row: skipping it would
  // cost a range of its own, more than its bytes.
  std::uint64_t kept_anyway = 0;

  // Whether row `k` keeps its span of `size` data bytes or items.
  bool keeps(std::size_t k, std::uint64_t size) const { return size <= kept_anyway || uses(k); }

  bool uses(std::size_t k) const {
    if (!own.empty() && own[k] == 0) return false;
    for (const EnclosingValidity& around : enclosing) {
      if (!around.valid.empty() && around.valid[k / around.stride] == 0) return false;
    }
    return true;
  }
  bool every_row() const {
    if (!own.empty() || kept_anyway > 0) return false;
    for (const EnclosingValidity& around : enclosing) {
      if (!around.valid.empty()) return false;
    }
    return true;
  }
};

// The texts of the array's kept `rows` that `use` says mean something are UTF-8; a failure
// names the element as its node numbers it.
TextResult<void> check_utf8(const ArrowArray& array, const RowRanges& rows, const RowUse& use,
                            std::string_view column);

class BatchReader {
 public:
  // `types` holds the fields that the reader is given, which the arrays' types then share.
  BatchReader(BatchCursor& cursor, std::shared_ptr<const void> types)
      : cursor_(cursor), types_(std::move(types)), enclosing_(&cursor.account()) {}

  // Rows of a node, from the reader's account.
  RowRanges row_ranges() const { return RowRanges(&cursor_.account()); }

  // One node read, with the length it has in the file.
  struct NodeArray {
    ArrowArray array;
    std::size_t node_length = 0;
  };

  // The rows `rows` of the next node, cut to its length. Recursion follows the field tree,
  // whose depth the schema reader bounds. Columns and struct fields have the length of their
  // batch or struct; list items any.
  TextResult<NodeArray> read(const ArrowField& field, std::optional<std::size_t> expected_length,
                             RowRanges& rows);

 private:
  TextResult<std::size_t> read_validity(std::string_view column, const ArrowNode& node,
                                        const RowRanges& rows, ArrowArray& array);
  TextResult<void> read_contents(const ArrowField& field, const ArrowNode& node, RowRanges& rows,
                                 std::size_t through_last_valid, ArrowArray& array);
  TextResult<void> read_bits(std::string_view column, const ArrowNode& node, const RowRanges& rows,
                             ArrowArray& array);

  // The offsets of a node, checked as the whole buffer streams through: none negative, none
  // below the one before, none past `limit` (what the data or items hold). Of the kept rows,
  // those of the first `through_last_valid` keep their offsets, which is as far as their data or
  // items are read.
  struct ReadOffsets {
    KeptBuffer buffer;
    // What the data or items need: up to the last offset. Nothing in a column of no rows, of
    // its one offset or none: an empty column needs no data, whatever its data buffer holds.
    std::optional<std::uint64_t> last;
  };
  template <typename Offset>
  TextResult<ReadOffsets> read_offsets(std::string_view column, const ArrowNode& node,
                                       const RowRanges& rows, std::size_t through_last_valid,
                                       std::optional<std::uint64_t> limit);
  template <typename Offset>
  TextResult<void> read_offset_bytes(std::string_view column, const ArrowNode& node,
                                     const RowRanges& rows, std::size_t through_last_valid,
                                     ArrowArray& array);

  TextResult<void> read_views(std::string_view column, const ArrowNode& node, const RowRanges& rows,
                              std::size_t through_last_valid, ArrowArray& array);

  template <typename Offset>
  TextResult<void> read_list(const ArrowField& field, const ArrowNode& node, const RowRanges& rows,
                             std::size_t through_last_valid, ArrowArray& array);
  TextResult<void> read_fixed_size_list(const ArrowField& field, const ArrowNode& node,
                                        const RowRanges& rows, ArrowArray& array);
  TextResult<void> read_struct(const ArrowField& field, const ArrowNode& node, RowRanges& rows,
                               ArrowArray& array);
  // Reads the kept `rows` of a list's items, numbered as the file numbers them, within the
  // validity `enclosing` of what lies around them: none for a list of variable size, whose
  // items are rows of their own; for a fixed-size list its own and that of the structs and
  // lists around it.
  TextResult<NodeArray> read_items(const ArrowField& field, RowRanges rows,
                                   std::pmr::vector<EnclosingValidity> enclosing = {});

  // Which kept rows of `array` use their bytes, for a node that lies in the structs read now.
  RowUse row_use(const ArrowArray& array, bool every_own_row = false) const {
    return RowUse{every_own_row ? std::span<const std::uint8_t>() : array.valid, enclosing_};
  }

  BatchCursor& cursor_;
  std::shared_ptr<const void> types_;
  std::size_t depth_ = 0;
  // The validity of the structs and fixed-size lists around the node read now, up to the
  // nearest list of variable size, outermost first; `in_struct` when a struct around the node
  // is nearer than any list.
  std::pmr::vector<EnclosingValidity> enclosing_;
  bool in_struct_ = false;
};

}  // namespace velmoran
