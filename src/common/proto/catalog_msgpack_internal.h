// The MessagePack reader of a catalog message as a template, instantiated in two files that
// compile apart: catalog_msgpack.cc the values and the graph elements they hold,
// catalog_msgpack_schemas.cc the schemas. Each message's record layout is made from its field
// list, the reader of every field chosen by the member's type (MsgpackReadOf), so that a
// refusal names what the member holds ("u32", "a string", "option", a list's text).
#pragma once

#include <string_view>
#include <utility>

#include "common/codec/msgpack_read_of.h"
#include "common/codec/msgpack_record.h"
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

template <CatalogMessage M>
MpResult<M> deserialize_catalog_mp(MsgpackInput& input) {
  return read_record(input, CatalogLayout<M, MsgpackRecordLayout, MsgpackFieldOf>::kRecord);
}

}  // namespace velmoran
