// The MessagePack readers of the catalog messages: each message's record layout is made from
// its field list, the reader of every field chosen by the member's type (MsgpackReadOf), so
// that a refusal names what the member holds ("u32", "a string", "option", a list's text).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "common/codec/msgpack_enum.h"
#include "common/codec/msgpack_list.h"
#include "common/codec/msgpack_read_of.h"
#include "common/codec/msgpack_record.h"
#include "common/codec/msgpack_scalar.h"
#include "common/proto/catalog_readers.h"

namespace velmoran {

// A catalog message read as a field value or a list element; the generic readers of numbers,
// text, options and lists (MsgpackReadOf) do the rest.
template <CatalogMessage M>
struct MsgpackReadOf<M> {
  static constexpr std::string_view byte_expected = kCatalogStructText<M>;
  static MpResult<M> read(MsgpackInput& input) { return deserialize_catalog_mp<M>(input); }
};

// The oneof as a field: nil leaves it unset.
template <>
struct MsgpackReadOf<Object> {
  static constexpr std::string_view byte_expected = "option";
  static MpResult<Object> read(MsgpackInput& input) {
    MpResult<Marker> marker = input.take_marker();
    if (!marker.ok()) return failed<Object>(std::move(marker).error());
    if (marker->kind() == MarkerClass::Nil) return Object{};
    input.put_back(*marker);
    return deserialize_value_object_mp(input);
  }
};

namespace {

template <CatalogMessage M>
struct Layout {
  static constexpr auto kFields = std::apply(
      [](const auto&... row) {
        return std::array<MsgpackField<M>, sizeof...(row)>{
            msgpack_field<std::remove_cvref_t<decltype(row)>::member>(
                row.name, row.presence == Presence::Optional)...};
      },
      CatalogFields<M>::fields);
  static constexpr MsgpackRecordLayout<M> kRecord{kCatalogStructText<M>, kFields};
};

// ---- The oneof: one payload reader per variant, indexed by tag - 1.

template <typename T>
inline constexpr bool kIsBox = false;
template <typename T>
inline constexpr bool kIsBox<Box<T>> = true;

template <std::size_t Tag>
MpResult<Object> read_object_payload(MsgpackInput& input) {
  using Payload = std::variant_alternative_t<Tag, Object>;
  if constexpr (Tag == ObjectTag::ValueStr) {
    MpResult<std::vector<std::uint8_t>> bytes = read_number_list<std::uint8_t>(input);
    if (!bytes.ok()) return failed<Object>(std::move(bytes).error());
    return Object(std::in_place_index<Tag>, std::string(bytes->begin(), bytes->end()));
  } else if constexpr (kIsBox<Payload>) {
    using Message = std::remove_cvref_t<decltype(*std::declval<Payload&>())>;
    MpResult<Message> message = deserialize_catalog_mp<Message>(input);
    if (!message.ok()) return failed<Object>(std::move(message).error());
    return Object(std::in_place_index<Tag>, Payload(std::move(message).value()));
  } else {
    MpResult<Payload> number = read_number<Payload>(input);
    if (!number.ok()) return failed<Object>(std::move(number).error());
    return Object(std::in_place_index<Tag>, *number);
  }
}

using PayloadReader = MpResult<Object> (*)(MsgpackInput&);

template <std::size_t... Index>
constexpr std::array<PayloadReader, sizeof...(Index)> payload_readers(
    std::index_sequence<Index...>) {
  return {&read_object_payload<Index + 1>...};
}

constexpr auto kPayloadReaders =
    payload_readers(std::make_index_sequence<std::variant_size_v<Object> - 1>());

}  // namespace

template <CatalogMessage M>
MpResult<M> deserialize_catalog_mp(MsgpackInput& input) {
  return read_record(input, Layout<M>::kRecord);
}

#define VELMORAN_INSTANTIATE_MP_READER(message) \
  template MpResult<message> deserialize_catalog_mp<message>(MsgpackInput&);
VELMORAN_CATALOG_MESSAGES(VELMORAN_INSTANTIATE_MP_READER)
#undef VELMORAN_INSTANTIATE_MP_READER

MpResult<Object> deserialize_value_object_mp(MsgpackInput& input) {
  MpResult<std::size_t> index = read_payload_variant(input, object_variant_names());
  if (!index.ok()) return failed<Object>(std::move(index).error());
  return kPayloadReaders[*index](input);
}

}  // namespace velmoran
