// The MessagePack reader of geometries: an enumeration "Geometry" of ten one-value variants
// over records of 64-bit float coordinates.
#pragma once

#include "common/codec/msgpack_input.h"
#include "common/data_type/geometry.h"

namespace velmoran {

MpResult<GeometryValue> deserialize_geometry_value_mp(MsgpackInput& input);

}  // namespace velmoran
