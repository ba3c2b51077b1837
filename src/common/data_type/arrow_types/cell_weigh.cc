/*
 * Weighs the least text of one Arrow cell by its column's type: lists and structs go to their own
 * weighers, and binary cells go to a geometry frame weigh. Every other type gets the default, zero
 * bytes that may fail.
 */
#include "common/data_type/arrow_types/cell_weigh.h"

#include <span>
#include <string_view>

#include "common/data_type/arrow_types/element_conversion.h"
#include "common/data_type/arrow_types/list_conversion.h"
#include "common/data_type/arrow_types/struct_conversion.h"
#include "common/data_type/wkb_reader.h"

namespace velmoran {
namespace {

// A geometry weighs its frame, and cannot fail where the reader takes its bytes.
LeastCellText binary_text(std::string_view bytes, const ValueType& hint) {
  // A binary cell that the hint routes anywhere but geometry keeps the default: zero bytes, may
  // fail.
  if (binary_route(hint) != BinaryRoute::Geometry) return {};
  const GeoJsonWeight weight = least_geojson_text(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  // The cell may fail only when its WKB is unreadable.
  return {weight.least_text, !weight.readable};
}

}  // namespace

LeastCellText least_cell_text(const ArrowArray& column, std::size_t row, const ValueType& hint) {
  const ArrowTypeId id = column.type->id;
  if (is_arrow_list(id)) return least_list_cell_text(column, row, hint);
  if (is_arrow_binary(id)) return binary_text(column.bytes_at(row), hint);
  if (id == ArrowTypeId::Struct) return least_struct_cell_text(column, row, hint);
  return {};
}

}  // namespace velmoran
