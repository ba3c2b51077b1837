#include "common/data_type/msgpack/msgpack_geometry.h"

#include "common/codec/msgpack_enum.h"
#include "common/data_type/geometry_shape_table.h"
#include "common/data_type/msgpack/msgpack_value_records_internal.h"

namespace velmoran {

namespace {

MpResult<Geometry> read_geometry(MsgpackInput& input);

// Collections recurse through here, so the frame holds the list alone.
MpResult<Geometry> read_collection(MsgpackInput& input) {
  MpResult<std::vector<Geometry>> geometries =
      read_list_refusing_bytes<Geometry>(input, read_geometry, "enum Geometry");
  if (!geometries.ok()) return failed<Geometry>(std::move(geometries).error());
  return Geometry{GeometryCollection{std::move(geometries).value()}};
}

using ShapeTable = GeometryShapeTable<MsgpackFormat, read_collection>;

// A collection nests geometries through arrays, each taking a level of the nesting budget.
MpResult<Geometry> read_geometry(MsgpackInput& input) {
  MpResult<std::size_t> variant = read_payload_variant(input, kGeometryNames);
  if (!variant.ok()) return failed<Geometry>(std::move(variant).error());
  return ShapeTable::kReaders[*variant](input);
}

}  // namespace

MpResult<GeometryValue> deserialize_geometry_value_mp(MsgpackInput& input) {
  TRY_ASSIGN(Geometry geometry, read_geometry(input));
  return GeometryValue{std::move(geometry)};
}

}  // namespace velmoran
