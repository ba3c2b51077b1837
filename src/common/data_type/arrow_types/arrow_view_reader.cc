// Views of 16 bytes: a length, then the bytes themselves when they fit in 12, otherwise a
// prefix, the index of a data buffer and the offset in it. Of a data buffer, the bytes that the
// views in use refer to are kept, sorted and joined, and the column's data holds them once,
// each buffer's after the one before, then the bytes of the views that hold their own. Each
// element is where its bytes begin there and their length, so that views of the same bytes
// cost a place each, not a copy. What the column holds beside the kept bytes counts against the
// budget of kept bytes: the places with the views, before any data buffer is decompressed, and
// the inline bytes and the list of the ranges referred to once the views are read.
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "common/data_type/arrow_types/arrow_batch_reader_internal.h"
#include "common/data_type/arrow_types/arrow_little_endian.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

constexpr std::size_t kViewBytes = 16;
constexpr std::size_t kInlineViewBytes = 12;
// What the column holds for each kept row: where its bytes begin, and their length.
constexpr std::uint64_t kViewPlaceBytes = sizeof(std::uint64_t) + sizeof(std::uint32_t);
// What the reader lists of each view that refers to a data buffer: its range, and where that
// range's bytes stand in the column's data.
constexpr std::uint64_t kViewRangeBytes = sizeof(ByteRange) + sizeof(std::uint64_t);
// The place of bytes that are no UTF-8 text, in a text column.
constexpr std::uint64_t kNotText = UINT64_MAX;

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

// Whether each view that refers to a data buffer refers to what the one before it did: the
// reader lists such a run of views once.
class RepeatedViews {
 public:
  bool repeats(const View& view) {
    const bool same = view.buffer == buffer_ && view.offset == offset_ && view.length == length_;
    buffer_ = view.buffer;
    offset_ = view.offset;
    length_ = view.length;
    return same;
  }

 private:
  std::int32_t buffer_ = -1;  // none before the first
  std::int32_t offset_ = 0;
  std::int32_t length_ = 0;
};

// Ranges of a buffer in the order of their beginnings, then of their ends.
bool comes_before(const ByteRange& a, const ByteRange& b) {
  return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
}
bool same_range(const ByteRange& a, const ByteRange& b) {
  return a.begin == b.begin && a.end == b.end;
}

// What a column's views in use hold themselves, and how many refer to a data buffer, each run
// of views that refer to the same bytes counted once.
struct ViewWeight {
  std::uint64_t inline_bytes = 0;
  std::uint64_t referring = 0;
  std::pmr::vector<std::uint64_t> referring_each;  // of each data buffer
};

// What the column keeps of one data buffer: the ranges that its views refer to, sorted, each
// once; where the bytes of each stand in the column's data, the ranges joined where they touch
// and laid one after the other; and how many bytes they keep.
struct KeptData {
  std::pmr::vector<ByteRange> ranges;
  std::pmr::vector<std::uint64_t> places;
  std::uint64_t bytes = 0;

  // The place of `range`, one of `ranges`.
  std::uint64_t place_of(ByteRange range) const {
    const auto at = std::lower_bound(ranges.begin(), ranges.end(), range, comes_before);
    return places[static_cast<std::size_t>(at - ranges.begin())];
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
  RepeatedViews repeated;
  for_each_view(views, rows, through_last_valid, use, [&](std::size_t, const View& view, Bytes) {
    if (!checked.ok()) return;
    if (view.length < 0) {
      checked = TextFailure::failure("a view of column {} has a negative length", column);
      return;
    }
    if (view.is_inline()) {
      weight.inline_bytes += static_cast<std::uint64_t>(view.length);
      return;
    }
    const auto index = static_cast<std::size_t>(view.buffer);
    if (view.buffer < 0 || index >= sizes.size() || view.offset < 0 ||
        view.range().end > sizes[index]) {
      checked = TextFailure::failure("a view of column {} lies outside its data buffers", column);
      return;
    }
    if (repeated.repeats(view)) return;
    ++weight.referring;
    ++weight.referring_each[index];
  });
  TRY(std::move(checked));
  return weight;
}

// Sets the places of `kept`'s ranges, its bytes laid from `at` on in the column's data, and
// gives where they end. Ranges that touch are joined, as the kept ranges of a buffer are.
std::uint64_t place_ranges(KeptData& kept, std::uint64_t at) {
  const std::uint64_t from = at;
  kept.places.reserve(kept.ranges.size());
  ByteRange joined{};  // the joined range laid from `at` on
  for (const ByteRange& range : kept.ranges) {
    if (kept.places.empty() || range.begin > joined.end) {
      at += joined.size();
      joined = range;
    }
    joined.end = std::max(joined.end, range.end);
    kept.places.push_back(at + range.begin - joined.begin);
  }
  kept.bytes = at + joined.size() - from;
  return at + joined.size();
}

// Of each of the data buffers, the ranges that the views in use refer to, in no more memory
// than `weight` has counted, with their places: the views are checked.
std::pmr::vector<KeptData> kept_data(const KeptBuffer& views, const RowRanges& rows,
                                     std::size_t through_last_valid, const RowUse& use,
                                     const ViewWeight& weight) {
  const auto allocator = weight.referring_each.get_allocator();
  std::pmr::vector<KeptData> kept(allocator);
  kept.reserve(weight.referring_each.size());
  for (const std::uint64_t referring : weight.referring_each) {
    kept.push_back(KeptData{std::pmr::vector<ByteRange>(allocator),
                            std::pmr::vector<std::uint64_t>(allocator), 0});
    kept.back().ranges.reserve(referring);
  }
  RepeatedViews repeated;
  for_each_view(views, rows, through_last_valid, use, [&](std::size_t, const View& view, Bytes) {
    if (view.is_inline() || repeated.repeats(view)) return;
    kept[static_cast<std::size_t>(view.buffer)].ranges.push_back(view.range());
  });
  std::uint64_t at = 0;
  for (KeptData& data : kept) {
    std::sort(data.ranges.begin(), data.ranges.end(), comes_before);
    data.ranges.erase(std::unique(data.ranges.begin(), data.ranges.end(), same_range),
                      data.ranges.end());
    at = place_ranges(data, at);
  }
  return kept;
}

std::uint64_t kept_bytes(const std::pmr::vector<KeptData>& kept) {
  std::uint64_t bytes = 0;
  for (const KeptData& data : kept) bytes += data.bytes;
  return bytes;
}

// Reads the data buffers, keeping of each the bytes of `kept`, and calls `take(buffer)` for
// each that keeps any.
template <typename Take>
TextResult<void> read_data_buffers(BatchCursor& cursor, std::string_view column,
                                   const std::pmr::vector<KeptData>& kept, Take take) {
  for (const KeptData& data : kept) {
    TRY_ASSIGN(const KeptBuffer buffer,
               cursor.next_buffer(column, "data", std::nullopt, KeptRanges::listed(data.ranges)));
    if (buffer.kept.bytes > 0) TRY(take(buffer));
  }
  return {};
}

// The kept bytes of the one data buffer that keeps any, as the cursor hands them to a column:
// in place where it is stored raw and keeps one range.
TextResult<ArrowBytes> data_kept_alone(BatchCursor& cursor, std::string_view column,
                                       const std::pmr::vector<KeptData>& kept) {
  ArrowBytes bytes;
  TRY(read_data_buffers(cursor, column, kept, [&](const KeptBuffer& buffer) -> TextResult<void> {
    TRY_ASSIGN(bytes, cursor.column_bytes(buffer, column));
    return {};
  }));
  return bytes;
}

// The kept bytes of all data buffers, one after the other, with room for `more` after them:
// the first buffer's decompressed block grown where it is one, the others' bytes appended to
// it and let go.
TextResult<BlockVector<std::uint8_t>> data_kept_joined(BatchCursor& cursor, std::string_view column,
                                                       const std::pmr::vector<KeptData>& kept,
                                                       std::uint64_t more) {
  const std::uint64_t room = kept_bytes(kept) + more;
  BlockVector<std::uint8_t> joined(&cursor.account());
  TRY(read_data_buffers(cursor, column, kept, [&](const KeptBuffer& buffer) -> TextResult<void> {
    if (!buffer.compressed) return cursor.gather(buffer, column, joined, room);
    if (joined.empty()) {
      TRY_ASSIGN(ArrowBytes taken, cursor.column_bytes(buffer, column));
      joined = std::move(taken).take_own();
      joined.reserve(static_cast<std::size_t>(room));
      return {};
    }
    joined.reserve(static_cast<std::size_t>(room));
    joined.append(buffer.bytes);
    cursor.release(buffer);
    return {};
  }));
  joined.reserve(static_cast<std::size_t>(room));
  return joined;
}

// Marks the ranges of `kept` whose bytes in `data` are no UTF-8 text, by their place. Their
// bytes are decoded once however many ranges share them: a range is text when its first byte
// starts a character and its characters are valid and end with it; `valid_to` is where the
// characters decoded so far, all valid, end.
void mark_invalid_texts(std::string_view data, KeptData& kept) {
  std::uint64_t valid_to = 0;
  for (std::size_t i = 0; i < kept.ranges.size(); ++i) {
    const std::uint64_t begin = kept.places[i];
    const std::uint64_t end = begin + kept.ranges[i].size();
    if (begin >= valid_to) valid_to = begin;
    if (is_utf8_continuation_byte(data[begin])) {
      kept.places[i] = kNotText;
      continue;
    }
    if (end > valid_to) valid_to += valid_utf8_prefix(data.substr(valid_to, end - valid_to));
    // A range within what is decoded ends where a character does unless a byte that continues
    // one follows it.
    const bool cut = end < valid_to && is_utf8_continuation_byte(data[end]);
    if (end > valid_to || cut) kept.places[i] = kNotText;
  }
}

// Sets where the bytes of each view in use stand in the column's data and their length, the
// bytes of those that hold their own appended to `held` (null when none holds any); every
// other row is empty. Fails at the first view of no UTF-8 text, in the order of the rows, when
// `text`.
TextResult<void> place_views(const KeptBuffer& views, const RowRanges& rows,
                             std::size_t through_last_valid, const RowUse& use,
                             const std::pmr::vector<KeptData>& kept,
                             BlockVector<std::uint8_t>* held, bool text, std::string_view column,
                             ArrowArray& array) {
  array.offsets.assign(array.length, 0);
  array.lengths.assign(array.length, 0);
  std::optional<std::size_t> not_text;
  for_each_view(
      views, rows, through_last_valid, use, [&](std::size_t k, const View& view, Bytes at) {
        if (not_text) return;
        array.lengths[k] = static_cast<std::uint32_t>(view.length);
        if (!view.is_inline()) {
          array.offsets[k] = kept[static_cast<std::size_t>(view.buffer)].place_of(view.range());
          if (array.offsets[k] == kNotText) not_text = k;
          return;
        }
        const Bytes bytes = at.subspan(4, static_cast<std::size_t>(view.length));
        if (text && !is_valid_utf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()})) {
          not_text = k;
        } else if (held != nullptr) {
          array.offsets[k] = held->size();
          held->append(bytes);
        }
      });
  if (not_text) {
    return TextFailure::failure("element {} of column {} is not valid UTF-8",
                                row_in(rows, *not_text), column);
  }
  return {};
}

}  // namespace

TextResult<void> BatchReader::read_views(std::string_view column, const ArrowNode& node,
                                         const RowRanges& rows, std::size_t through_last_valid,
                                         ArrowArray& array) {
  TRY_ASSIGN(const KeptBuffer views,
             cursor_.next_buffer(column, "view", node.length * kViewBytes,
                                 KeptRanges::of_rows(rows, kViewBytes, 0, through_last_valid),
                                 row_count(rows) * kViewPlaceBytes));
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
  const ArrowAccountScope step(account, {"what the views show", column});
  std::pmr::vector<std::uint64_t> sizes(&account);
  for (std::size_t i = 0; i < count; ++i) sizes.push_back(cursor_.next_buffer_size(i).value());
  const RowUse use = row_use(array);
  TRY_ASSIGN(const ViewWeight weight,
             weigh_views(views, rows, through_last_valid, use, sizes, column));
  TRY(cursor_.take_held(weight.inline_bytes, {"the inline views of", column, "hold"}));
  TRY(cursor_.take_held(weight.referring * kViewRangeBytes, {"the views of", column, "list"}));
  std::pmr::vector<KeptData> kept = kept_data(views, rows, through_last_valid, use, weight);
  const bool alone = weight.inline_bytes == 0 &&
                     std::count_if(kept.begin(), kept.end(),
                                   [](const KeptData& data) { return data.bytes > 0; }) <= 1;
  BlockVector<std::uint8_t> joined(&account);
  if (alone) {
    TRY_ASSIGN(array.data, data_kept_alone(cursor_, column, kept));
  } else {
    TRY_ASSIGN(joined, data_kept_joined(cursor_, column, kept, weight.inline_bytes));
  }
  const bool text = is_arrow_string(array.type->id);
  if (text) {
    const auto* bytes = alone ? array.data.data() : joined.data();
    const std::string_view data(reinterpret_cast<const char*>(bytes),
                                alone ? array.data.size() : joined.size());
    for (KeptData& data_kept : kept) mark_invalid_texts(data, data_kept);
  }
  TRY(place_views(views, rows, through_last_valid, use, kept, alone ? nullptr : &joined, text,
                  column, array));
  if (!alone) array.data = std::move(joined);
  return {};
}

}  // namespace velmoran
