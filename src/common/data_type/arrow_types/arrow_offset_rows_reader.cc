// The nodes whose rows point through offsets into data or items: texts, binaries and lists.
// Of the data or items, the rows that use theirs keep them, one after the other, and their
// offsets are moved to where they now stand.
#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "common/data_type/arrow_types/arrow_batch_reader_internal.h"
#include "common/data_type/arrow_types/arrow_buffer_watches_internal.h"
#include "common/data_type/arrow_types/arrow_little_endian.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

// What the offsets of the kept rows hold, widened to 8 bytes.
std::uint64_t widened_offsets_bytes(const RowRanges& rows) {
  return rows.empty() ? 0 : (row_count(rows) + 1) * sizeof(std::uint64_t);
}

// The kept rows below `through_last_valid`, in their order, each with the span of data or items
// that its offsets give. The offsets of a range's rows, and the one after them, lie in one kept
// range of the buffer, and are read in the order of the rows.
template <typename Offset>
class OffsetSpans {
 public:
  struct Row {
    std::size_t k = 0;  // its place in the array read
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
  };

  OffsetSpans(const KeptBuffer& offsets, const RowRanges& rows, std::size_t through_last_valid)
      : reader_(offsets), rows_(rows), through_last_valid_(through_last_valid) {}

  std::optional<Row> next() {
    while (in_run_ == run_count_) {
      if (range_ == rows_.size() || k_ >= through_last_valid_) return std::nullopt;
      const RowRange& range = rows_[range_++];
      run_k_ = k_;
      run_count_ = std::min(range.size(), through_last_valid_ - k_);
      run_ = reader_.at(range.begin * sizeof(Offset), (run_count_ + 1) * sizeof(Offset));
      in_run_ = 0;
      k_ += range.size();
    }
    const std::size_t i = in_run_++;
    return Row{run_k_ + i, offset_at(i), offset_at(i + 1)};
  }

 private:
  // Offset `i` of the run, which the watch has checked: none is negative.
  std::uint64_t offset_at(std::size_t i) const {
    return static_cast<std::uint64_t>(load_little_endian<Offset>(run_.data() + i * sizeof(Offset)));
  }

  KeptReader reader_;
  const RowRanges& rows_;
  std::size_t through_last_valid_;
  std::size_t range_ = 0;
  std::size_t k_ = 0;
  std::size_t run_k_ = 0;
  std::size_t run_count_ = 0;
  std::size_t in_run_ = 0;
  Bytes run_;
};

// Sets the offsets of the array read to where the span of each row that uses its own now
// stands, one after the other; every other row keeps none. Gives what those spans keep of the
// data, joined where they touch.
template <typename Offset>
KeptRanges::Extent rebase_offsets(const KeptBuffer& offsets, const RowRanges& rows,
                                  std::size_t through_last_valid, const RowUse& use,
                                  ArrowArray& array) {
  KeptRanges::Extent kept;
  if (array.length == 0) return kept;
  array.offsets.assign(array.length + 1, 0);
  OffsetSpans<Offset> spans(offsets, rows, through_last_valid);
  std::size_t filled = 0;  // the offsets after rows [0, filled) are set
  std::optional<std::uint64_t> last_end;
  while (const std::optional<typename OffsetSpans<Offset>::Row> row = spans.next()) {
    for (; filled < row->k; ++filled) array.offsets[filled + 1] = array.offsets[filled];
    const bool used = use.uses(row->k) && row->end > row->begin;
    if (used && !(last_end && row->begin <= *last_end)) ++kept.ranges;
    if (used) last_end = row->end;
    array.offsets[row->k + 1] = array.offsets[row->k] + (used ? row->end - row->begin : 0);
    filled = row->k + 1;
  }
  for (; filled < array.length; ++filled) array.offsets[filled + 1] = array.offsets[filled];
  kept.bytes = array.offsets.back();
  return kept;
}

// The spans of data that the rows using theirs keep, made afresh for each walk over them.
template <typename Offset>
class UsedSpans final : public KeptRanges::Maker {
 public:
  UsedSpans(const KeptBuffer& offsets, const RowRanges& rows, std::size_t through_last_valid,
            RowUse use, KeptRanges::Extent extent)
      : offsets_(offsets),
        rows_(rows),
        through_last_valid_(through_last_valid),
        use_(use),
        extent_(extent) {}

  std::unique_ptr<RangeSource> start() const override {
    return std::make_unique<Source>(OffsetSpans<Offset>(offsets_, rows_, through_last_valid_),
                                    use_);
  }
  KeptRanges::Extent extent() const override { return extent_; }

 private:
  class Source final : public RangeSource {
   public:
    Source(OffsetSpans<Offset> spans, RowUse use) : spans_(std::move(spans)), use_(use) {}
    std::optional<ByteRange> next() override {
      while (const std::optional<typename OffsetSpans<Offset>::Row> row = spans_.next()) {
        if (row->end > row->begin && use_.uses(row->k)) return ByteRange{row->begin, row->end};
      }
      return std::nullopt;
    }

   private:
    OffsetSpans<Offset> spans_;
    RowUse use_;
  };

  const KeptBuffer& offsets_;
  const RowRanges& rows_;
  std::size_t through_last_valid_;
  RowUse use_;
  KeptRanges::Extent extent_;
};

// The items that the rows using theirs keep, joined: `count` ranges, held in as much memory.
template <typename Offset>
RowRanges used_items(const KeptBuffer& offsets, const RowRanges& rows,
                     std::size_t through_last_valid, const RowUse& use, std::size_t count) {
  RowRanges items;
  items.reserve(count);
  OffsetSpans<Offset> spans(offsets, rows, through_last_valid);
  while (const std::optional<typename OffsetSpans<Offset>::Row> row = spans.next()) {
    if (use.uses(row->k)) {
      add_range(items,
                RowRange{static_cast<std::size_t>(row->begin), static_cast<std::size_t>(row->end)});
    }
  }
  return items;
}

}  // namespace

TextResult<void> check_utf8(const ArrowArray& array, const RowRanges& rows,
                            std::string_view column) {
  for (std::size_t i = 0; i < array.length; ++i) {
    if (!array.is_null(i) && !is_valid_utf8(array.bytes_at(i))) {
      return TextFailure::failure("element {} of column {} is not valid UTF-8", row_in(rows, i),
                                  column);
    }
  }
  return {};
}

template <typename Offset>
TextResult<BatchReader::ReadOffsets> BatchReader::read_offsets(std::string_view column,
                                                               const ArrowNode& node,
                                                               const RowRanges& rows,
                                                               std::size_t through_last_valid,
                                                               std::optional<std::uint64_t> limit) {
  const std::uint64_t needed = (node.length + 1) * sizeof(Offset);
  OffsetsWatch<Offset> watch(node.length == 0 ? 0 : node.length + 1, limit.value_or(UINT64_MAX));
  TRY_ASSIGN(KeptBuffer buffer,
             cursor_.next_buffer(
                 column, "offset", needed,
                 KeptRanges::of_rows(rows, sizeof(Offset), sizeof(Offset), through_last_valid),
                 widened_offsets_bytes(rows), cursor_.weighing() ? nullptr : &watch));
  if (node.length > 0 && buffer.size < needed) {
    return too_short(column, "offset", buffer.size, needed);
  }
  TRY(watch.result(column));
  return ReadOffsets{std::move(buffer), watch.last()};
}

template <typename Offset>
TextResult<void> BatchReader::read_offset_bytes(std::string_view column, const ArrowNode& node,
                                                const RowRanges& rows,
                                                std::size_t through_last_valid, ArrowArray& array) {
  TRY_ASSIGN(const ReadOffsets offsets, read_offsets<Offset>(column, node, rows, through_last_valid,
                                                             cursor_.next_buffer_size(1)));
  const RowUse use = row_use(array);
  // Weighing, the last offset is not known, nor is the data weighed yet.
  if (cursor_.weighing()) {
    TRY(cursor_.next_buffer(column, "data", std::nullopt, KeptRanges::none()));
    return {};
  }
  const KeptRanges::Extent kept =
      rebase_offsets<Offset>(offsets.buffer, rows, through_last_valid, use, array);
  const UsedSpans<Offset> spans(offsets.buffer, rows, through_last_valid, use, kept);
  TRY_ASSIGN(const KeptBuffer data,
             cursor_.next_buffer(column, "data", offsets.last, KeptRanges::made_by(spans)));
  TRY_ASSIGN(array.data, cursor_.column_bytes(data, column));
  if (is_arrow_string(array.type.id)) TRY(check_utf8(array, rows, column));
  return {};
}

template <typename Offset>
TextResult<void> BatchReader::read_list(const ArrowField& field, const ArrowNode& node,
                                        const RowRanges& rows, std::size_t through_last_valid,
                                        ArrowArray& array) {
  const RowUse use = row_use(array, /*every_own_row=*/in_struct_);
  if (in_struct_) through_last_valid = array.length;
  TRY_ASSIGN(
      const ReadOffsets offsets,
      read_offsets<Offset>(field.name, node, rows, through_last_valid, cursor_.next_node_length()));
  RowRanges items;
  if (!cursor_.weighing()) {
    const KeptRanges::Extent used =
        rebase_offsets<Offset>(offsets.buffer, rows, through_last_valid, use, array);
    if (used.ranges > 1) {
      TRY(cursor_.take_held(used.ranges * kRangeBytes,
                            fmt::format("the item ranges of column {} take", field.name)));
    }
    items = used_items<Offset>(offsets.buffer, rows, through_last_valid, use,
                               static_cast<std::size_t>(used.ranges));
    cursor_.release(offsets.buffer);
  }
  TRY_ASSIGN(NodeArray read, read_items(field.type.children[0], items));
  read.array.node_length = read.node_length;
  if (!(items.empty() || (items.size() == 1 && items[0].begin == 0))) {
    read.array.node_rows = std::move(items);
  }
  array.children.push_back(std::move(read.array));
  return {};
}

template TextResult<void> BatchReader::read_offset_bytes<std::int32_t>(std::string_view,
                                                                       const ArrowNode&,
                                                                       const RowRanges&,
                                                                       std::size_t, ArrowArray&);
template TextResult<void> BatchReader::read_offset_bytes<std::int64_t>(std::string_view,
                                                                       const ArrowNode&,
                                                                       const RowRanges&,
                                                                       std::size_t, ArrowArray&);
template TextResult<void> BatchReader::read_list<std::int32_t>(const ArrowField&, const ArrowNode&,
                                                               const RowRanges&, std::size_t,
                                                               ArrowArray&);
template TextResult<void> BatchReader::read_list<std::int64_t>(const ArrowField&, const ArrowNode&,
                                                               const RowRanges&, std::size_t,
                                                               ArrowArray&);

}  // namespace velmoran
