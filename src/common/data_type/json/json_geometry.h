// The JSON reader of geometries in their tagged form (not GeoJSON): a one-member object named
// after the geometry kind, whose coordinates are records {"x": X, "y": Y} or [X, Y].
#pragma once

#include "common/codec/json_record.h"
#include "common/data_type/geometry.h"

namespace velmoran {

JsonResult<GeometryValue> deserialize_geometry_value_json(JsonReader& reader);

VELMORAN_JSON_READ_OF(GeometryValue, deserialize_geometry_value_json);

}  // namespace velmoran
