#include "common/data_type/arrow_types/list_conversion.h"

#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/data_type/array_value.h"
#include "common/data_type/arrow_types/element_conversion.h"
#include "common/data_type/arrow_types/struct_conversion.h"
#include "common/data_type/value_cell.h"
#include "common/data_type/value_text.h"
#include "common/text/row_text_bound.h"

namespace velmoran {
namespace {

using K = ValueTypeKind;
using Id = ArrowTypeId;

constexpr std::int64_t kMicrosPerDay = 86'400'000'000;

bool is_any_list(Id id) { return is_arrow_list(id) || id == Id::FixedSizeList; }

Result<std::int64_t> scaled_micros(std::int64_t number, std::int64_t factor,
                                   std::string_view what) {
  std::int64_t micros = 0;
  if (__builtin_mul_overflow(number, factor, &micros)) {
    return fail(ErrorCode::ValueTransformError(std::string(what) + " " + std::to_string(number) +
                                               " is out of the range of microseconds"));
  }
  return micros;
}

// Floor division, so that an instant before 1970 stays before its microsecond.
std::int64_t floor_div(std::int64_t number, std::int64_t divisor) {
  const std::int64_t quotient = number / divisor;
  return (number % divisor != 0 && number < 0) ? quotient - 1 : quotient;
}

Result<std::int64_t> timestamp_micros(std::int64_t number, ArrowTimeUnit unit) {
  switch (unit) {
    case ArrowTimeUnit::Second:
      return scaled_micros(number, 1'000'000, "timestamp");
    case ArrowTimeUnit::Millisecond:
      return scaled_micros(number, 1'000, "timestamp");
    case ArrowTimeUnit::Microsecond:
      return number;
    case ArrowTimeUnit::Nanosecond:
      return floor_div(number, 1'000);
  }
  return number;
}

// What a conversion of one item is, told by its type, so that the weigh takes the turns the
// conversion takes and knows from them what it cannot know without converting: a callable that
// gives a Value cannot fail, one that gives a Result<Value> may; ShownBytes makes a text or
// bytes that it shows as they are (repaired bytes are never shorter); NullItems are the items of
// a Null array, each None.
template <typename Make>
struct ShownBytes {
  Make make;
};
// Not every compiler the client builds with deduces an aggregate's arguments.
template <typename Make>
ShownBytes(Make) -> ShownBytes<Make>;
struct NullItems {};

template <typename Convert>
Result<Value> converted(const Convert& convert, std::size_t i) {
  return convert(i);
}
template <typename Make>
Result<Value> converted(const ShownBytes<Make>& convert, std::size_t i) {
  return convert.make(i);
}
Result<Value> converted(NullItems, std::size_t) { return Value(); }

template <typename Convert>
constexpr bool kCannotFail = std::is_same_v<std::invoke_result_t<Convert, std::size_t>, Value>;
template <typename Make>
constexpr bool kCannotFail<ShownBytes<Make>> = true;
template <>
[[maybe_unused]] constexpr bool kCannotFail<NullItems> = true;

template <typename Convert>
constexpr bool kShowsBytes = false;
template <typename Make>
constexpr bool kShowsBytes<ShownBytes<Make>> = true;

// Each item converted by `convert`, None when null; items must be of `id`.
template <typename Sink, typename Convert>
Result<void> vector_of(const ArrowArray& items, ArrowArray::ItemRange range,
                       std::initializer_list<Id> ids, const ValueType& hint, Sink& sink,
                       const Convert& convert) {
  bool accepted = false;
  for (const Id id : ids) accepted = accepted || items.type->id == id;
  if (!accepted) return fail(hint_not_supported(*items.type, hint));
  if constexpr (Sink::kWeighs) {
    sink.items(items, range, convert);
  } else {
    sink.open(range.end - range.begin);
    for (std::size_t i = range.begin; i < range.end; ++i) {
      if (items.is_null(i)) {
        sink.item(Value());
        continue;
      }
      TRY_ASSIGN(Value value, converted(convert, i));
      sink.item(std::move(value));
    }
    sink.close();
  }
  return {};
}

// The items as one typed array; no item may be null.
template <ValueKind Kind, typename Element, typename Read>
Result<Value> typed_array(const ArrowArray& items, ArrowArray::ItemRange range, Id id,
                          const ValueType& hint, Read read) {
  if (items.type->id != id) return fail(hint_not_supported(*items.type, hint));
  std::vector<Element> elements;
  elements.reserve(range.end - range.begin);
  for (std::size_t i = range.begin; i < range.end; ++i) {
    if (items.is_null(i)) {
      return fail(ErrorCode::ValueTransformError(
          "item " + std::to_string(i - range.begin) + " of the " +
          std::string(value_type_kind_name(hint.kind())) + " list is null"));
    }
    elements.push_back(read(i));
  }
  if constexpr (Kind == ValueKind::ArrayString) {
    return Value::make<Kind>(StringArrayValue{std::move(elements)});
  } else {
    return Value::make<Kind>(ArrayValue<Element>{std::move(elements)});
  }
}

// The items of one list as the values its hint makes of them: a Vector, opened, filled and
// closed in `sink`, or one value of its own (a typed array, a list of edge keys) that shows at
// least `shown` items.
template <typename Sink>
Result<void> items_by_hint(const ArrowArray& items, ArrowArray::ItemRange range,
                           const ValueType& hint, Sink& sink) {
  const auto with = [&](std::initializer_list<Id> ids, const auto& convert) {
    return vector_of(items, range, ids, hint, sink, convert);
  };
  const auto whole = [&](std::size_t shown, const auto& make) -> Result<void> {
    if constexpr (Sink::kWeighs) {
      sink.whole(shown);
    } else {
      TRY_ASSIGN(Value made, make());
      sink.item(std::move(made));
    }
    return {};
  };
  const auto texts = [&](std::size_t i) { return text_value(items.bytes_at(i), hint); };
  const std::size_t count = range.end - range.begin;
  switch (hint.kind()) {
    case K::Empty:
    case K::Vector:
      if (items.type->id == Id::Null) return with({Id::Null}, NullItems{});
      if (is_arrow_string(items.type->id)) return with({items.type->id}, ShownBytes{texts});
      return with({items.type->id}, [&](std::size_t i) { return any_value_to_value(items, i); });
    case K::Byte:
      return with({Id::UInt8}, [&](std::size_t i) {
        return Value::make<ValueKind::Byte>(items.value_at<std::uint8_t>(i));
      });
    case K::Int32:
      return with({Id::Int32}, [&](std::size_t i) {
        return Value::make<ValueKind::Int32>(items.value_at<std::int32_t>(i));
      });
    case K::Uint32:
      return with({Id::UInt32}, [&](std::size_t i) {
        return Value::make<ValueKind::UInt32>(items.value_at<std::uint32_t>(i));
      });
    case K::Boolean:
      return with({Id::Boolean},
                  [&](std::size_t i) { return Value::make<ValueKind::Boolean>(items.bool_at(i)); });
    case K::Float:
      return with({Id::Float32}, [&](std::size_t i) {
        return Value::make<ValueKind::Float>(items.value_at<float>(i));
      });
    case K::Int64:
    case K::Timestamp:
    case K::DateTime:
    case K::Date:
    case K::Time:
      return with({Id::Int64}, [&](std::size_t i) {
        return i64_any_value(items.value_at<std::int64_t>(i), hint);
      });
    case K::Uint64:
    case K::VertexKey:
      return with({Id::UInt64}, [&](std::size_t i) {
        return u64_to_value(items.value_at<std::uint64_t>(i), hint);
      });
    case K::Double:
      return with({Id::Float64},
                  [&](std::size_t i) { return f64_any_value(items.value_at<double>(i), hint); });
    case K::String:
    case K::Text:
      return with({Id::Utf8, Id::LargeUtf8, Id::Utf8View}, ShownBytes{texts});
    case K::PathWithProperty:
      return with({Id::Utf8, Id::LargeUtf8, Id::Utf8View},
                  [&](std::size_t i) { return string_to_value(items.bytes_at(i), hint); });
    case K::EdgeKey:
    case K::Vertex:
    case K::Edge:
    case K::Path:
      return with({Id::Struct},
                  [&](std::size_t i) { return extract_struct_column(items, i, hint); });
    case K::Blob:
      return with({Id::Binary, Id::LargeBinary, Id::BinaryView},
                  ShownBytes{[&](std::size_t i) { return blob_value(items.bytes_at(i)); }});
    case K::Uuid:
    case K::Json:
    case K::Geometry:
      return with({Id::Binary, Id::LargeBinary, Id::BinaryView},
                  [&](std::size_t i) { return binary_to_value(items.bytes_at(i), hint); });
    case K::BigDecimal:
      return with({Id::Decimal128}, [&](std::size_t i) { return decimal_to_value(items, i); });
    case K::ArrayF32:
      return whole(count, [&] {
        return typed_array<ValueKind::ArrayF32, float>(
            items, range, Id::Float32, hint,
            [&](std::size_t i) { return items.value_at<float>(i); });
      });
    case K::ArrayInt32:
      return whole(count, [&] {
        return typed_array<ValueKind::ArrayInt32, std::int32_t>(
            items, range, Id::Int32, hint,
            [&](std::size_t i) { return items.value_at<std::int32_t>(i); });
      });
    case K::ArrayInt64:
      return whole(count, [&] {
        return typed_array<ValueKind::ArrayInt64, std::int64_t>(
            items, range, Id::Int64, hint,
            [&](std::size_t i) { return items.value_at<std::int64_t>(i); });
      });
    case K::ArrayString:
      return whole(count, [&] {
        return typed_array<ValueKind::ArrayString, std::string>(
            items, range, Id::Utf8, hint,
            [&](std::size_t i) { return std::string(items.bytes_at(i)); });
      });
    case K::ArrayEdgeKey:
      // Null items make no keys: the list may show none.
      return whole(0, [&]() -> Result<Value> {
        TRY_ASSIGN(std::vector<Value> keys, edge_key_list_to_values(items, range.begin, range.end));
        return Value::make<ValueKind::Vector>(std::move(keys));
      });
    default:
      return fail(hint_not_supported(*items.type, hint));
  }
}

// Recursion follows the nesting of list types, which the reader bounds.
template <typename Sink>
Result<void> list_into(const ArrowArray& list, std::size_t row, const ValueType& hint, Sink& sink) {
  if (list.is_null(row)) {
    sink.item(Value());
    return {};
  }
  const ArrowArray& items = list.children[0];
  const ArrowArray::ItemRange range = list.items_at(row);
  if (!is_any_list(items.type->id)) return items_by_hint(items, range, hint, sink);
  sink.open(range.end - range.begin);
  for (std::size_t i = range.begin; i < range.end; ++i) TRY(list_into(items, i, hint, sink));
  sink.close();
  return {};
}

// How the cell text of a Vector frames its items.
constexpr std::string_view kListOpen = "[";
constexpr std::string_view kItemSeparator = ", ";
constexpr std::string_view kListClose = "]";

// Keeps the values: each list a Vector of its items.
class ValueBuilder {
 public:
  static constexpr bool kWeighs = false;

  void open(std::size_t count) {
    open_.emplace_back();
    open_.back().reserve(count);
  }
  void item(Value value) {
    if (open_.empty()) {
      made_ = std::move(value);
    } else {
      open_.back().push_back(std::move(value));
    }
  }
  void close() {
    Value list = Value::make<ValueKind::Vector>(std::move(open_.back()));
    open_.pop_back();
    item(std::move(list));
  }
  Value made() && { return std::move(made_); }

 private:
  std::vector<std::vector<Value>> open_;
  Value made_;
};

// Shows each item as it is converted, as the cell text of the Vector that keeping them would
// make, so that no more than one item is held. Past cell_text_full it writes nothing more but
// goes on converting, so that a later item still fails the cell as it would have.
class CellWriter {
 public:
  static constexpr bool kWeighs = false;

  CellWriter(std::string& out, const SchemaLabels& labels) : out_(out), labels_(labels) {}
  void open(std::size_t) {
    if (separate()) out_.append(kListOpen);
    items_.push_back(0);
  }
  void item(const Value& value) {
    if (separate()) append_value_cell_text(out_, value, labels_);
  }
  void close() {
    items_.pop_back();
    if (!stopped_) out_.append(kListClose);
  }

 private:
  // Writes the separator before an item of the open list; false once the text is full.
  bool separate() {
    stopped_ = stopped_ || cell_text_full(out_);
    if (items_.empty() || stopped_) return !stopped_;
    if (items_.back()++ > 0) out_.append(kItemSeparator);
    return true;
  }

  std::string& out_;
  const SchemaLabels& labels_;
  std::vector<std::size_t> items_;  // written so far, of each open list
  bool stopped_ = false;
};

// Adds up what CellWriter would write at the least, converting nothing: the frame of each list
// as it writes it, a null item's "null", and the bytes of the items shown as they are. Where
// the walk meets a conversion that may fail, or a value made whole, the cell may fail.
class Weigher {
 public:
  static constexpr bool kWeighs = true;

  void open(std::uint64_t count) {
    const std::uint64_t separators = count == 0 ? 0 : count - 1;
    add(kListOpen.size() + kListClose.size());
    add(times(separators, kItemSeparator.size()));
  }
  void close() {}
  // Only a null list comes here: the items of the others are weighed in items and whole.
  void item(const Value&) { add(kNullDisplay.size()); }

  template <typename Convert>
  void items(const ArrowArray& items, ArrowArray::ItemRange range, const Convert&) {
    const std::uint64_t count = range.end - range.begin;
    open(count);
    if constexpr (std::is_same_v<Convert, NullItems>) {
      add(times(count, kNullDisplay.size()));
    } else {
      std::uint64_t nulls = 0;
      if (!may_hold_nulls(items, range)) {
        if (kShowsBytes<Convert> && count > 0) add(items.element_bytes(range.begin, range.end));
      } else {
        for (std::size_t i = range.begin; i < range.end; ++i) {
          const bool null = items.is_null(i);
          nulls += null ? 1 : 0;
          if (null || kShowsBytes<Convert>) {
            add(null ? kNullDisplay.size() : items.bytes_at(i).size());
          }
        }
      }
      if (!kCannotFail<Convert> && nulls < count) may_fail_ = true;
    }
  }

  void whole(std::uint64_t shown) {
    open(shown);
    may_fail_ = true;
  }

  LeastCellText least(bool walked) const { return {bytes_, may_fail_ || !walked}; }

 private:
  static constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();

  // Whether an item of `range` may be null: the validity of an array covers only some rows.
  static bool may_hold_nulls(const ArrowArray& array, ArrowArray::ItemRange range) {
    const std::size_t from = array.valid_from;
    return range.begin < from + array.valid.size() && from < range.end;
  }
  void add(std::uint64_t more) { bytes_ = bytes_ > kMost - more ? kMost : bytes_ + more; }
  static std::uint64_t times(std::uint64_t count, std::uint64_t each) {
    return each != 0 && count > kMost / each ? kMost : count * each;
  }

  std::uint64_t bytes_ = 0;
  bool may_fail_ = false;
};

}  // namespace

Result<Value> list_to_value(const ArrowArray& list, std::size_t row, const ValueType& hint) {
  ValueBuilder builder;
  TRY(list_into(list, row, hint, builder));
  return std::move(builder).made();
}

Result<void> append_list_cell_text(std::string& out, const ArrowArray& list, std::size_t row,
                                   const ValueType& hint, const SchemaLabels& labels) {
  const std::size_t begin = out.size();
  CellWriter writer(out, labels);
  Result<void> written = list_into(list, row, hint, writer);
  if (!written.ok()) out.resize(begin);
  return written;
}

LeastCellText least_list_cell_text(const ArrowArray& list, std::size_t row, const ValueType& hint) {
  Weigher weigher;
  const Result<void> walked = list_into(list, row, hint, weigher);
  return weigher.least(walked.ok());
}

Result<Value> any_value_to_value(const ArrowArray& items, std::size_t index) {
  if (items.is_null(index)) return Value();
  switch (items.type->id) {
    case Id::Null:
      return Value();
    case Id::Boolean:
      return Value::make<ValueKind::Boolean>(items.bool_at(index));
    case Id::UInt32:
      return Value::make<ValueKind::UInt32>(items.value_at<std::uint32_t>(index));
    case Id::UInt64:
      return Value::make<ValueKind::UInt64>(items.value_at<std::uint64_t>(index));
    case Id::Int32:
      return Value::make<ValueKind::Int32>(items.value_at<std::int32_t>(index));
    case Id::Int64:
      return Value::make<ValueKind::Int64>(items.value_at<std::int64_t>(index));
    case Id::Float32:
      return Value::make<ValueKind::Float>(items.value_at<float>(index));
    case Id::Float64:
      return f64_any_value(items.value_at<double>(index), ValueType(K::Double));
    case Id::Utf8:
    case Id::LargeUtf8:
    case Id::Utf8View:
      return Value::make<ValueKind::String>(std::string(items.bytes_at(index)));
    case Id::Date32: {
      TRY_ASSIGN(const std::int64_t micros,
                 scaled_micros(items.value_at<std::int32_t>(index), kMicrosPerDay, "date"));
      return Value::make<ValueKind::Date>(micros);
    }
    case Id::Timestamp: {
      TRY_ASSIGN(const std::int64_t micros,
                 timestamp_micros(items.value_at<std::int64_t>(index), items.type->unit));
      return Value::make<ValueKind::DateTime>(micros);
    }
    case Id::Struct: {
      TRY_ASSIGN(const ValueType shape, value_type_of_dtype(*items.type));
      return extract_struct_column(items, index, shape);
    }
    default:  // UInt16, Decimal128, Duration and the types left unconverted
      return fail(type_not_supported(*items.type));
  }
}

}  // namespace velmoran
