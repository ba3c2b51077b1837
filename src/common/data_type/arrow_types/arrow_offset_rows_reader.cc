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

// The span of data that a row keeps whatever it is: a range kept apart costs about as much.
constexpr std::uint64_t kSmallSpanBytes = 32;

// The items that a list row keeps whatever it is: as many as fit in kSmallSpanBytes, where
// they are fixed-width values and hold nothing more; none otherwise.
std::uint64_t items_kept_anyway(const ArrowType& item) {
  const std::size_t width = arrow_fixed_width(item.id);
  return width == 0 || !item.children.empty() ? 0 : kSmallSpanBytes / width;
}

// The kept rows below `through_last_valid`, a run of them for each range of rows, with their
// offsets: those of a range's rows, and the one after them, lie in one kept range of the
// buffer, and are read in the order of the rows.
template <typename Offset>
class OffsetRuns {
 public:
  struct Run {
    std::size_t k = 0;  // the place of its first row in the array read
    std::size_t count = 0;
    Bytes offsets;  // count + 1 of them

    // Offset `i` of the run, which the watch has checked: none is negative.
    std::uint64_t at(std::size_t i) const {
      return static_cast<std::uint64_t>(
          load_little_endian<Offset>(offsets.data() + i * sizeof(Offset)));
    }
  };

  OffsetRuns(const KeptBuffer& offsets, const RowRanges& rows, std::size_t through_last_valid)
      : reader_(offsets), rows_(rows), through_last_valid_(through_last_valid) {}

  std::optional<Run> next() {
    while (range_ < rows_.size() && k_ < through_last_valid_) {
      const RowRange& range = rows_[range_++];
      Run run{k_, std::min(range.size(), through_last_valid_ - k_), {}};
      k_ += range.size();
      run.offsets = reader_.at(range.begin * sizeof(Offset), (run.count + 1) * sizeof(Offset));
      if (run.count > 0) return run;
    }
    return std::nullopt;
  }

 private:
  KeptReader reader_;
  const RowRanges& rows_;
  std::size_t through_last_valid_;
  std::size_t range_ = 0;
  std::size_t k_ = 0;
};

// The spans of data or items that the rows using theirs keep, in the order of the rows, empty
// ones left out: one a run where every row uses its span, which then lie one after the other.
template <typename Offset>
class UsedSpanWalk {
 public:
  UsedSpanWalk(const KeptBuffer& offsets, const RowRanges& rows, std::size_t through_last_valid,
               RowUse use)
      : runs_(offsets, rows, through_last_valid), use_(use), every_row_(use.every_row()) {}

  std::optional<ByteRange> next() {
    while (true) {
      if (!run_ || in_run_ == run_->count) {
        run_ = runs_.next();
        in_run_ = 0;
        if (!run_) return std::nullopt;
      }
      if (every_row_) {
        in_run_ = run_->count;
        const ByteRange span{run_->at(0), run_->at(run_->count)};
        if (span.size() > 0) return span;
        continue;
      }
      const std::size_t i = in_run_++;
      const ByteRange span{run_->at(i), run_->at(i + 1)};
      if (span.size() > 0 && use_.keeps(run_->k + i, span.size())) return span;
    }
  }

 private:
  OffsetRuns<Offset> runs_;
  RowUse use_;
  bool every_row_;
  std::optional<typename OffsetRuns<Offset>::Run> run_;
  std::size_t in_run_ = 0;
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
  BlockVector<std::uint64_t>& rebased = array.offsets;
  const bool every_row = use.every_row();
  OffsetRuns<Offset> runs(offsets, rows, through_last_valid);
  std::size_t filled = 0;  // the offsets after rows [0, filled) are set
  std::optional<std::uint64_t> last_end;
  const auto count_span = [&](std::uint64_t begin, std::uint64_t end) {
    if (end == begin) return;
    if (!last_end || begin > *last_end) ++kept.ranges;
    last_end = end;
  };
  while (const std::optional<typename OffsetRuns<Offset>::Run> run = runs.next()) {
    for (; filled < run->k; ++filled) rebased[filled + 1] = rebased[filled];
    if (every_row) {
      const std::uint64_t base = rebased[run->k];
      const std::uint64_t first = run->at(0);
      for (std::size_t i = 0; i < run->count; ++i) {
        rebased[run->k + i + 1] = base + run->at(i + 1) - first;
      }
      count_span(first, run->at(run->count));
    } else {
      for (std::size_t i = 0; i < run->count; ++i) {
        const std::size_t k = run->k + i;
        const std::uint64_t size = run->at(i + 1) - run->at(i);
        const bool used = use.keeps(k, size);
        rebased[k + 1] = rebased[k] + (used ? size : 0);
        if (used) count_span(run->at(i), run->at(i + 1));
      }
    }
    filled = run->k + run->count;
  }
  for (; filled < array.length; ++filled) rebased[filled + 1] = rebased[filled];
  kept.bytes = rebased.back();
  return kept;
}

// The spans of data that the rows using theirs keep, made afresh for each walk over them.
template <typename Offset>
class UsedSpans final : public KeptRanges::Maker {
 public:
  UsedSpans(const KeptBuffer& offsets, const RowRanges& rows, std::size_t through_last_valid,
            RowUse use, KeptRanges::Extent extent, std::pmr::memory_resource* resource)
      : resource_(resource),
        offsets_(offsets),
        rows_(rows),
        through_last_valid_(through_last_valid),
        use_(use),
        extent_(extent) {}

  MadeSource start() const override {
    return make_source<Source>(resource_,
                               UsedSpanWalk<Offset>(offsets_, rows_, through_last_valid_, use_));
  }
  KeptRanges::Extent extent() const override { return extent_; }

 private:
  class Source final : public RangeSource {
   public:
    explicit Source(UsedSpanWalk<Offset> spans) : spans_(std::move(spans)) {}
    std::optional<ByteRange> next() override { return spans_.next(); }

   private:
    UsedSpanWalk<Offset> spans_;
  };

  std::pmr::memory_resource* resource_;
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
  RowRanges items(rows.get_allocator());
  items.reserve(count);
  UsedSpanWalk<Offset> spans(offsets, rows, through_last_valid, use);
  while (const std::optional<ByteRange> span = spans.next()) {
    add_range(items,
              RowRange{static_cast<std::size_t>(span->begin), static_cast<std::size_t>(span->end)});
  }
  return items;
}

}  // namespace

TextResult<void> check_utf8(const ArrowArray& array, const RowRanges& rows, const RowUse& use,
                            std::string_view column) {
  for (std::size_t i = 0; i < array.length; ++i) {
    if (use.uses(i) && !is_valid_utf8(array.bytes_at(i))) {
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
  // Offsets need not start at 0, and a node of no rows may hold its one offset or none, which
  // stays within the data or items as every offset does. Those of rows need what lies up to the
  // last offset; a node of no rows needs none of them.
  const bool holds_one = cursor_.next_buffer_size().value_or(0) >= sizeof(Offset);
  const std::size_t count = node.length > 0 ? node.length + 1 : (holds_one ? 1 : 0);
  OffsetsWatch<Offset> watch(count, limit.value_or(UINT64_MAX));
  TRY_ASSIGN(KeptBuffer buffer,
             cursor_.next_buffer(
                 column, "offset", needed,
                 KeptRanges::of_rows(rows, sizeof(Offset), sizeof(Offset), through_last_valid),
                 widened_offsets_bytes(rows), cursor_.weighing() ? nullptr : &watch));
  if (node.length > 0 && buffer.size < needed) {
    return too_short(column, "offset", buffer.size, needed);
  }
  TRY(watch.result(column));
  if (node.length == 0) return ReadOffsets{std::move(buffer), std::nullopt};
  return ReadOffsets{std::move(buffer), watch.last()};
}

template <typename Offset>
TextResult<void> BatchReader::read_offset_bytes(std::string_view column, const ArrowNode& node,
                                                const RowRanges& rows,
                                                std::size_t through_last_valid, ArrowArray& array) {
  TRY_ASSIGN(const ReadOffsets offsets, read_offsets<Offset>(column, node, rows, through_last_valid,
                                                             cursor_.next_buffer_size(1)));
  RowUse use = row_use(array);
  use.kept_anyway = kSmallSpanBytes;
  // Weighing, the last offset is not known, nor is the data weighed yet.
  if (cursor_.weighing()) {
    TRY(cursor_.next_buffer(column, "data", std::nullopt, KeptRanges::none()));
    return {};
  }
  const KeptRanges::Extent kept = [&] {
    const ArrowAccountScope step(cursor_.account(), {"the offsets", column});
    return rebase_offsets<Offset>(offsets.buffer, rows, through_last_valid, use, array);
  }();
  const UsedSpans<Offset> spans(offsets.buffer, rows, through_last_valid, use, kept,
                                &cursor_.account());
  TRY_ASSIGN(const KeptBuffer data,
             cursor_.next_buffer(column, "data", offsets.last, KeptRanges::made_by(spans)));
  TRY_ASSIGN(array.data, cursor_.column_bytes(data, column));
  if (is_arrow_string(array.type->id)) TRY(check_utf8(array, rows, use, column));
  return {};
}

template <typename Offset>
TextResult<void> BatchReader::read_list(const ArrowField& field, const ArrowNode& node,
                                        const RowRanges& rows, std::size_t through_last_valid,
                                        ArrowArray& array) {
  RowUse use = row_use(array, /*every_own_row=*/in_struct_);
  use.kept_anyway = items_kept_anyway(field.type.children[0].type);
  if (in_struct_) through_last_valid = array.length;
  TRY_ASSIGN(
      const ReadOffsets offsets,
      read_offsets<Offset>(field.name, node, rows, through_last_valid, cursor_.next_node_length()));
  RowRanges items = row_ranges();
  if (!cursor_.weighing()) {
    const ArrowAccountScope step(cursor_.account(), {"the offsets", field.name});
    const KeptRanges::Extent used =
        rebase_offsets<Offset>(offsets.buffer, rows, through_last_valid, use, array);
    if (used.ranges > 1) {
      TRY(cursor_.take_held(used.ranges * kRangeBytes, {"the item ranges of", field.name, "take"}));
    }
    items = used_items<Offset>(offsets.buffer, rows, through_last_valid, use,
                               static_cast<std::size_t>(used.ranges));
    cursor_.release(offsets.buffer);
  }
  TRY_ASSIGN(NodeArray read, read_items(field.type.children[0], std::move(items)));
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
