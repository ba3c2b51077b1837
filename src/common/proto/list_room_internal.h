// The room of a message's lists, made before the message is merged. Each list is sized from
// the elements its field has in the message, counted by a walk over the message's own fields
// that reads their keys and lengths and nothing inside them. Grown one element at a time
// instead, a list would double past what it holds, and ask for twice its size at once.
//
// The count is found, not announced: every element counted lies in the message, a field or a
// varint of at least one byte, so the room asked for is what a decode that succeeds builds. A
// field that cannot be read, or that reaches past the message's end, ends the count; the merge
// then meets it and fails as it always did.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "common/codec/protobuf_wire.h"
#include "common/proto/catalog_fields.h"
#include "common/proto/messages_fields.h"

namespace velmoran {
namespace list_room_detail {

template <typename T>
inline constexpr bool kIsList = false;
template <typename T>
inline constexpr bool kIsList<std::vector<T>> = true;

template <typename M>
constexpr const auto& fields_of() {
  if constexpr (CatalogMessage<M>) {
    return CatalogFields<M>::fields;
  } else {
    return MessageFields<M>::fields;
  }
}

template <typename Row>
using RowType = typename std::remove_cvref_t<Row>::Type;

// One count per row of M's field list; a row that is no list keeps 0.
template <typename M>
using ListCounts =
    std::array<std::size_t, std::tuple_size_v<std::remove_cvref_t<decltype(fields_of<M>())>>>;

// The elements one field adds to a list of E: a message or a text is a field of its own; a
// number is a varint alone, or each varint of a packed run, told by the byte that ends it.
template <typename E>
std::size_t elements_of(WireType type, std::string_view run) {
  if constexpr (std::is_arithmetic_v<E>) {
    static_assert(std::is_integral_v<E>, "a packed run of fixed-width numbers counts by width");
    if (type == WireType::Varint) return 1;
    if (type != WireType::LengthDelimited) return 0;
    return static_cast<std::size_t>(std::count_if(
        run.begin(), run.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; }));
  } else {
    return type == WireType::LengthDelimited ? 1 : 0;
  }
}

template <typename M>
void add_elements(FieldKey key, std::string_view run, ListCounts<M>& counts) {
  std::size_t index = 0;
  const auto add = [&](const auto& row) {
    using Type = RowType<decltype(row)>;
    if constexpr (kIsList<Type>) {
      if (row.has_tag(key.tag)) {
        counts[index] += elements_of<typename Type::value_type>(key.wire_type, run);
      }
    }
    ++index;
  };
  std::apply([&](const auto&... row) { (add(row), ...); }, fields_of<M>());
}

// The elements each list of M finds in the message's fields ahead of `reader` up to `end`.
// `budget` is what the merge gives those fields, for the groups it skips.
template <typename M>
ListCounts<M> count_list_elements(ProtobufReader reader, std::size_t end, int budget) {
  ListCounts<M> counts{};
  while (reader.position() < end) {
    const DecodeResult<FieldKey> key = reader.read_key();
    if (!key.ok()) break;
    std::string_view run;
    if (key->wire_type == WireType::LengthDelimited) {
      const DecodeResult<std::string_view> bytes = reader.read_length_delimited();
      if (!bytes.ok()) break;
      run = *bytes;
    } else if (!reader.skip_field(*key, budget).ok()) {
      break;
    }
    if (reader.position() > end) break;
    add_elements<M>(*key, run, counts);
  }
  return counts;
}

// Room for `more` elements. A list met again, in a message merged a second time, grows by half
// again at least, so that many merges ask for no more blocks than one growing list does.
template <typename T>
void make_room(std::vector<T>& list, std::size_t more) {
  const std::size_t needed = list.size() + more;
  if (needed <= list.capacity()) return;
  const std::size_t grown = list.capacity() + list.capacity() / 2;
  list.reserve(list.capacity() == 0 ? needed : std::max(needed, grown));
}

}  // namespace list_room_detail

// Whether a message of M has lists whose room is made before it is merged.
template <typename M>
consteval bool has_lists() {
  using list_room_detail::kIsList;
  using list_room_detail::RowType;
  if constexpr (CatalogMessage<M> || ListedMessage<M>) {
    return std::apply([](const auto&... row) { return (kIsList<RowType<decltype(row)>> || ...); },
                      list_room_detail::fields_of<M>());
  } else {
    return false;
  }
}

// Room in each list of `msg` for the elements that the message of wire type `type` at `reader`
// holds, before the merge with nesting budget `budget` reads it. Nothing where the merge fails
// at once.
template <typename M>
void make_list_room(M& msg, ProtobufReader reader, WireType type, int budget) {
  using list_room_detail::kIsList;
  using list_room_detail::RowType;
  if (type != WireType::LengthDelimited || budget <= 0) return;
  const DecodeResult<std::size_t> end = reader.begin_nested();
  if (!end.ok()) return;
  const list_room_detail::ListCounts<M> counts =
      list_room_detail::count_list_elements<M>(reader, *end, budget - 1);
  std::size_t index = 0;
  const auto make = [&](const auto& row) {
    if constexpr (kIsList<RowType<decltype(row)>>) {
      list_room_detail::make_room(row.of(msg), counts[index]);
    }
    ++index;
  };
  std::apply([&](const auto&... row) { (make(row), ...); }, list_room_detail::fields_of<M>());
}

}  // namespace velmoran
