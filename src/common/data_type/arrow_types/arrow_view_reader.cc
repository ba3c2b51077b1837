// Views of 16 bytes: a length, then the bytes themselves when they fit in 12, otherwise a
// prefix, the index of a data buffer and the offset in it. Their bytes are copied into the
// column, and every byte copied counts against the budget of kept bytes, weighed, with the
// views' places, before any data buffer is decompressed. Of a data buffer, the bytes that the
// views in use refer to are kept, sorted and joined.
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "common/data_type/arrow_types/arrow_batch_reader_internal.h"
#include "common/data_type/arrow_types/arrow_little_endian.h"

namespace velmoran {
namespace {

constexpr std::size_t kViewBytes = 16;
constexpr std::size_t kInlineViewBytes = 12;
// What the reader lists of each view that refers to a data buffer: its range, and where that
// range's bytes stand among the kept ones.
constexpr std::uint64_t kViewRangeBytes = sizeof(ByteRange) + sizeof(std::uint64_t);

struct View {
  std::int32_t length = 0;
  std::int32_t buffer = 0;
  std::int32_t offset = 0;

  explicit View(Bytes at)
      : length(load_little_endian<std::int32_t>(at.data())),
        buffer(load_little_endian<std::int32_t>(at.data() + 8)),
        offset(load_little_endian<std::int32_t>(at.data() + 12)) {}

  bool is_inline() const {
    return length >= 0 && static_cast<std::size_t>(length) <= kInlineViewBytes;
  }
  ByteRange range() const {
    const auto begin = static_cast<std::uint64_t>(offset);
    return {begin, begin + static_cast<std::uint64_t>(length)};
  }
};

// What a column's views use: the bytes they copy in all, and how many refer to a data buffer.
struct ViewWeight {
  std::uint64_t copies = 0;
  std::uint64_t referring = 0;
  std::pmr::vector<std::uint64_t> referring_each;  // of each data buffer
};

// One data buffer as the views find their bytes in it.
struct ViewData {
  KeptBuffer buffer;
  std::pmr::vector<std::uint64_t> starts;  // where each kept range stands, when decompressed

  Bytes at(const std::pmr::vector<ByteRange>& ranges, ByteRange range) const {
    const auto size = static_cast<std::size_t>(range.size());
    if (!buffer.compressed)
      return buffer.bytes.subspan(static_cast<std::size_t>(range.begin), size);
    const auto after =
        std::upper_bound(ranges.begin(), ranges.end(), range.begin,
                         [](std::uint64_t p, const ByteRange& r) { return p < r.begin; });
    const auto index = static_cast<std::size_t>(after - ranges.begin()) - 1;
    return buffer.bytes.subspan(
        static_cast<std::size_t>(starts[index] + range.begin - ranges[index].begin), size);
  }
};

// Calls `visit(k, view, bytes)` for each kept row below `through_last_valid` that uses its view,
// with the view's 16 bytes.
template <typename Visit>
void for_each_view(const KeptBuffer& views, const RowRanges& rows, std::size_t through_last_valid,
                   const RowUse& use, Visit visit) {
  KeptReader reader(views);
  std::size_t k = 0;
  for (const RowRange& range : rows) {
    for (std::size_t row = range.begin; row < range.end && k < through_last_valid; ++row, ++k) {
      if (!use.uses(k)) continue;
      const Bytes bytes = reader.at(row * kViewBytes, kViewBytes);
      visit(k, View(bytes), bytes);
    }
  }
}

// Checks each view in use against the data buffers' `sizes` and weighs what they use.
TextResult<ViewWeight> weigh_views(const KeptBuffer& views, const RowRanges& rows,
                                   std::size_t through_last_valid, const RowUse& use,
                                   const std::pmr::vector<std::uint64_t>& sizes,
                                   std::string_view column) {
  ViewWeight weight{0, 0, std::pmr::vector<std::uint64_t>(sizes.size(), sizes.get_allocator())};
  TextResult<void> checked;
  for_each_view(views, rows, through_last_valid, use, [&](std::size_t, const View& view, Bytes) {
    if (!checked.ok()) return;
    if (view.length < 0) {
      checked = TextFailure::failure("a view of column {} has a negative length", column);
      return;
    }
    weight.copies += static_cast<std::uint64_t>(view.length);
    if (view.is_inline()) return;
    const auto index = static_cast<std::size_t>(view.buffer);
    if (view.buffer < 0 || index >= sizes.size() || view.offset < 0 ||
        view.range().end > sizes[index]) {
      checked = TextFailure::failure("a view of column {} lies outside its data buffers", column);
      return;
    }
    ++weight.referring;
    ++weight.referring_each[index];
  });
  TRY(std::move(checked));
  return weight;
}

// Sorts `ranges` and joins, in place, those that touch.
void sort_and_join(std::pmr::vector<ByteRange>& ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
  std::size_t joined = 0;
  for (const ByteRange& range : ranges) {
    if (joined > 0 && range.begin <= ranges[joined - 1].end) {
      ranges[joined - 1].end = std::max(ranges[joined - 1].end, range.end);
    } else {
      ranges[joined++] = range;
    }
  }
  ranges.resize(joined);
}

// Of each of `count` data buffers, the ranges that the views in use refer to, sorted and
// joined, in no more memory than `weight` has counted; the views are checked.
std::pmr::vector<std::pmr::vector<ByteRange>> referred_ranges(const KeptBuffer& views,
                                                              const RowRanges& rows,
                                                              std::size_t through_last_valid,
                                                              const RowUse& use,
                                                              const ViewWeight& weight) {
  std::pmr::vector<std::pmr::vector<ByteRange>> referred(weight.referring_each.size(),
                                                         weight.referring_each.get_allocator());
  for (std::size_t i = 0; i < referred.size(); ++i) referred[i].reserve(weight.referring_each[i]);
  for_each_view(views, rows, through_last_valid, use, [&](std::size_t, const View& view, Bytes) {
    if (!view.is_inline()) referred[static_cast<std::size_t>(view.buffer)].push_back(view.range());
  });
  for (std::pmr::vector<ByteRange>& ranges : referred) sort_and_join(ranges);
  return referred;
}

std::pmr::vector<std::uint64_t> range_starts(const std::pmr::vector<ByteRange>& ranges) {
  std::pmr::vector<std::uint64_t> starts(ranges.get_allocator());
  starts.reserve(ranges.size());
  std::uint64_t before = 0;
  for (const ByteRange& range : ranges) {
    starts.push_back(before);
    before += range.size();
  }
  return starts;
}

}  // namespace

TextResult<void> BatchReader::read_views(std::string_view column, const ArrowNode& node,
                                         const RowRanges& rows, std::size_t through_last_valid,
                                         ArrowArray& array) {
  TRY_ASSIGN(const KeptBuffer views,
             cursor_.next_buffer(column, "view", node.length * kViewBytes,
                                 KeptRanges::of_rows(rows, kViewBytes, 0, through_last_valid),
                                 widened_offsets_bytes(rows)));
  TRY_ASSIGN(const std::size_t count, cursor_.next_variadic_count(column));
  if (cursor_.weighing()) {
    for (std::size_t i = 0; i < count; ++i) {
      TRY(cursor_.next_buffer(column, "data", std::nullopt, KeptRanges::none()));
    }
  }
  if (views.size / kViewBytes < node.length) {
    return too_short(column, "view", views.size, node.length * kViewBytes);
  }
  if (cursor_.weighing()) return {};
  ArrowMemoryAccount& account = cursor_.account();
  const ArrowAccountScope step(account, {"the view copies", column});
  std::pmr::vector<std::uint64_t> sizes(&account);
  for (std::size_t i = 0; i < count; ++i) sizes.push_back(cursor_.next_buffer_size(i).value());
  const RowUse use = row_use(array);
  TRY_ASSIGN(const ViewWeight weight,
             weigh_views(views, rows, through_last_valid, use, sizes, column));
  TRY(cursor_.take_held(weight.copies, {"the views of", column, "copy"}));
  TRY(cursor_.take_held(weight.referring * kViewRangeBytes, {"the views of", column, "list"}));
  const std::pmr::vector<std::pmr::vector<ByteRange>> referred =
      referred_ranges(views, rows, through_last_valid, use, weight);
  std::pmr::vector<ViewData> data(&account);
  data.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    TRY_ASSIGN(KeptBuffer buffer,
               cursor_.next_buffer(column, "data", std::nullopt, KeptRanges::listed(referred[i])));
    std::pmr::vector<std::uint64_t> starts(&account);
    if (buffer.compressed) starts = range_starts(referred[i]);
    data.push_back(ViewData{std::move(buffer), std::move(starts)});
  }
  BlockVector<std::uint8_t> copied(&account);
  copied.reserve(static_cast<std::size_t>(weight.copies));
  array.offsets.assign(array.length == 0 ? 0 : array.length + 1, 0);
  std::size_t filled = 0;  // the offsets after rows [0, filled) are set
  for_each_view(
      views, rows, through_last_valid, use, [&](std::size_t k, const View& view, Bytes at) {
        for (; filled < k; ++filled) array.offsets[filled + 1] = copied.size();
        const auto index = static_cast<std::size_t>(view.buffer);
        const Bytes bytes = view.is_inline() ? at.subspan(4, static_cast<std::size_t>(view.length))
                                             : data[index].at(referred[index], view.range());
        copied.append(bytes);
        array.offsets[k + 1] = copied.size();
        filled = k + 1;
      });
  for (; filled < array.length; ++filled) array.offsets[filled + 1] = copied.size();
  array.data = std::move(copied);
  if (is_arrow_string(array.type->id)) TRY(check_utf8(array, rows, use, column));
  return {};
}

}  // namespace velmoran
