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
#include "common/proto/catalog_object_internal.h"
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

// The catalog's readers beside the format, for the oneof's payload table.
struct CatalogMsgpack : MsgpackFormat {
  template <CatalogMessage M>
  static MpResult<M> read_message(MsgpackInput& input) {
    return deserialize_catalog_mp<M>(input);
  }
  static MpResult<std::string> read_text_bytes(MsgpackInput& input) {
    MpResult<std::vector<std::uint8_t>> bytes = read_number_list<std::uint8_t>(input);
    if (!bytes.ok()) return failed<std::string>(std::move(bytes).error());
    return std::string(bytes->begin(), bytes->end());
  }
};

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
  return kObjectPayloadReaders<CatalogMsgpack>[*index](input);
}

}  // namespace velmoran
