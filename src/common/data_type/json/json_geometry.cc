/*
 * Reads tagged geometries. read_geometry reads the kind name, runs that kind's reader from a
 * GeometryShapeTable built over the JSON format, and then requires the object to close. The
 * table's collection entry is read_collection, which reads a list whose elements go back through
 * read_geometry. Nesting therefore recurses between the two functions.
 */
#include "common/data_type/json/json_geometry.h"

#include <utility>
#include <vector>

#include "common/codec/json_enum.h"
#include "common/data_type/geometry_shape_table.h"
#include "common/data_type/json/json_value_records_internal.h"

namespace velmoran {

namespace {

// Declared ahead so that read_collection can name it as the element reader, before the table that
// needs read_collection is built.
JsonResult<Geometry> read_geometry(JsonReader& reader);

// Collections recurse through here, so the frame holds the list alone.
JsonResult<Geometry> read_collection(JsonReader& reader) {
  JsonResult<std::vector<Geometry>> geometries = read_json_list<Geometry, read_geometry>(reader);
  if (!geometries.ok()) return json_failed<Geometry>(std::move(geometries).error());
  return Geometry{GeometryCollection{std::move(geometries).value()}};
}

using ShapeTable = GeometryShapeTable<JsonFormat, read_collection>;

JsonResult<Geometry> read_geometry(JsonReader& reader) {
  // An unknown name, such as the GeoJSON "type", fails by listing every kind name in order.
  JsonResult<std::size_t> variant = read_json_payload_variant(reader, kGeometryNames);
  if (!variant.ok()) return json_failed<Geometry>(std::move(variant).error());
  // The index comes from kGeometryNames, whose size the table asserts to be the number of shape
  // alternatives. So every index that succeeds has a reader.
  JsonResult<Geometry> geometry = ShapeTable::kReaders[*variant](reader);
  if (!geometry.ok()) return geometry;
  JsonResult<void> closed = close_json_variant(reader, JsonVariantEnd::AtOffendingByte);
  if (!closed.ok()) return json_failed<Geometry>(std::move(closed).error());
  return geometry;
}

}  // namespace

JsonResult<GeometryValue> deserialize_geometry_value_json(JsonReader& reader) {
  TRY_ASSIGN(Geometry geometry, read_geometry(reader));
  return GeometryValue{std::move(geometry)};
}

}  // namespace velmoran
