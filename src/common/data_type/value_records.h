// The one field list of each record of the value model: its fields' names and members in
// declaration order, the text a reader quotes when it finds no such record, and whether the
// record has a keyed form at all. The MessagePack and JSON readers both walk these lists; what
// differs per format (the reader of a field, what a byte of a bin does to it) follows from the
// member's type in that format's traits, so a field is written once.
//
// A wrapper is a tuple struct of one member, on the wire as that member alone: it is listed
// with its own name, which is what a byte of a bin offered to it is refused with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "common/codec/record_member.h"
#include "common/data_type/array_value.h"
#include "common/data_type/blob_value.h"
#include "common/data_type/data_set.h"
#include "common/data_type/geometry.h"
#include "common/data_type/graph_element.h"
#include "common/proto/listed_field.h"

namespace velmoran {

enum class RecordForm : std::uint8_t {
  Keyed,       // a map or object keyed by field name, or the fields in order
  Positional,  // a tuple struct: the fields in order only
};

// The list of record R: `expected`, `form` and the tuple `fields`.
template <typename R>
struct ValueRecord;

// The wrapper W: `expected` and its one `member`.
template <typename W>
struct ValueWrapper;

template <typename T>
concept ValueRecordType = requires { ValueRecord<T>::fields; };
template <typename T>
concept ValueWrapperType = requires { ValueWrapper<T>::member; };

// The wrapper W read as its one member, in the format Format (a DecodeFormat).
template <typename Format, ValueWrapperType W>
typename Format::template Result<W> read_value_wrapper(typename Format::Input& input) {
  constexpr auto member = ValueWrapper<W>::member;
  using Inner = typename MemberOf<std::remove_const_t<decltype(member)>>::Type;
  auto inner = Format::template ReadOf<Inner>::read(input);
  if (!inner.ok()) return Format::template failed<W>(std::move(inner).error());
  W wrapper{};
  wrapper.*member = std::move(inner).value();
  return wrapper;
}

}  // namespace velmoran

// One row; a keyed record's field is named by its member.
#define VELMORAN_VALUE_FIELD(record, member) \
  ::velmoran::NamedField<&record::member> { #member }

#define VELMORAN_VALUE_RECORD(record, expected_text, record_form, ...)            \
  struct ValueRecord<record> {                                                    \
    static constexpr std::string_view expected = expected_text;                   \
    static constexpr RecordForm form = RecordForm::record_form;                   \
    static constexpr std::tuple fields{__VA_ARGS__};                              \
    static_assert(std::tuple_size_v<decltype(fields)> == member_count<record>()); \
  }

#define VELMORAN_VALUE_WRAPPER(wrapper, member_name)                       \
  template <>                                                              \
  struct ValueWrapper<wrapper> {                                           \
    static constexpr std::string_view expected = "tuple struct " #wrapper; \
    static constexpr auto member = &wrapper::member_name;                  \
    static_assert(member_count<wrapper>() == 1);                           \
  }

namespace velmoran {

#define VELMORAN_ROW(record, member) VELMORAN_VALUE_FIELD(record, member)

VELMORAN_VALUE_WRAPPER(VertexKey, id);

template <>
VELMORAN_VALUE_RECORD(EdgeKey, "struct EdgeKey", Keyed, VELMORAN_ROW(EdgeKey, src_vertex_key),
                      VELMORAN_ROW(EdgeKey, dst_vertex_key), VELMORAN_ROW(EdgeKey, combined_ts));

template <>
VELMORAN_VALUE_RECORD(Vertex, "struct Vertex", Keyed, VELMORAN_ROW(Vertex, vid),
                      VELMORAN_ROW(Vertex, properties));

template <>
VELMORAN_VALUE_RECORD(Edge, "struct Edge", Keyed, VELMORAN_ROW(Edge, edge_id),
                      VELMORAN_ROW(Edge, properties));

template <>
VELMORAN_VALUE_RECORD(SubPath, "struct SubPath", Keyed, VELMORAN_ROW(SubPath, eid),
                      VELMORAN_ROW(SubPath, dst_vid));

template <>
VELMORAN_VALUE_RECORD(Path, "struct Path", Keyed, VELMORAN_ROW(Path, source_vertex_id),
                      VELMORAN_ROW(Path, sub_paths));

template <>
VELMORAN_VALUE_RECORD(PathWithProperty, "struct PathWithProperty", Keyed,
                      VELMORAN_ROW(PathWithProperty, path),
                      VELMORAN_ROW(PathWithProperty, properties));

template <typename T>
VELMORAN_VALUE_RECORD(ArrayValue<T>, "struct ArrayValue", Keyed, VELMORAN_ROW(ArrayValue<T>, vals));

template <>
VELMORAN_VALUE_RECORD(BlobLocator, "struct BlobLocator", Keyed, VELMORAN_ROW(BlobLocator, guid));

// Alternatives of BlobValue::blob, in variant order.
inline constexpr std::string_view kBlobVariantNames[] = {"Inline", "Locator"};

template <>
VELMORAN_VALUE_RECORD(Coord, "struct Coord", Keyed, VELMORAN_ROW(Coord, x), VELMORAN_ROW(Coord, y));

VELMORAN_VALUE_WRAPPER(Point, coord);

template <>
VELMORAN_VALUE_RECORD(Line, "struct Line", Keyed, VELMORAN_ROW(Line, start),
                      VELMORAN_ROW(Line, end));

VELMORAN_VALUE_WRAPPER(LineString, coords);

template <>
VELMORAN_VALUE_RECORD(Polygon, "struct Polygon", Keyed, VELMORAN_ROW(Polygon, exterior),
                      VELMORAN_ROW(Polygon, interiors));

template <>
VELMORAN_VALUE_RECORD(Rect, "struct Rect", Keyed, VELMORAN_ROW(Rect, min), VELMORAN_ROW(Rect, max));

VELMORAN_VALUE_WRAPPER(MultiPoint, points);
VELMORAN_VALUE_WRAPPER(MultiLineString, line_strings);
VELMORAN_VALUE_WRAPPER(MultiPolygon, polygons);

// Exactly three coordinates in order.
template <>
VELMORAN_VALUE_RECORD(Triangle, "tuple struct Triangle", Positional, NamedField<&Triangle::a>{"0"},
                      NamedField<&Triangle::b>{"1"}, NamedField<&Triangle::c>{"2"});

// Alternatives of Geometry::shape, in variant order.
inline constexpr std::string_view kGeometryNames[] = {
    "Point",           "Line",         "LineString",         "Polygon", "MultiPoint",
    "MultiLineString", "MultiPolygon", "GeometryCollection", "Rect",    "Triangle",
};
static_assert(std::size(kGeometryNames) == std::variant_size_v<decltype(Geometry::shape)>);
static_assert(std::size(kBlobVariantNames) == std::variant_size_v<decltype(BlobValue::blob)>);

// A MessagePack result and the schema list that accompanies it.
template <>
VELMORAN_VALUE_RECORD(DataSet, "struct DataSet", Keyed, VELMORAN_ROW(DataSet, column_names),
                      VELMORAN_ROW(DataSet, rows));

template <>
VELMORAN_VALUE_RECORD(Row, "struct Row", Keyed, VELMORAN_ROW(Row, data), VELMORAN_ROW(Row, count));

template <>
VELMORAN_VALUE_RECORD(ClientInfo, "struct ClientInfo", Keyed, VELMORAN_ROW(ClientInfo, schemas));

template <>
VELMORAN_VALUE_RECORD(ClientSchemaInfo, "struct ClientSchemaInfo", Keyed,
                      VELMORAN_ROW(ClientSchemaInfo, schema_id),
                      VELMORAN_ROW(ClientSchemaInfo, schema_kind),
                      VELMORAN_ROW(ClientSchemaInfo, schema_name),
                      VELMORAN_ROW(ClientSchemaInfo, pk_index_fields),
                      VELMORAN_ROW(ClientSchemaInfo, properties),
                      VELMORAN_ROW(ClientSchemaInfo, epoch));

#undef VELMORAN_ROW

}  // namespace velmoran
