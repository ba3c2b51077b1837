// Feeds arbitrary bytes to our Arrow IPC file reader, then converts every column it reads under
// the type its Arrow type implies and under each hint that steers a conversion, and renders
// the table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/data_type/arrow_types/column_conversion.h"
#include "common/data_type/arrow_types/pl_dataset.h"

namespace velmoran {
namespace {

using K = ValueTypeKind;

constexpr K kHints[] = {
    K::Empty,    K::Vector,       K::Timestamp,        K::VertexKey,  K::Json,
    K::Blob,     K::Uuid,         K::Geometry,         K::Text,       K::EdgeKey,
    K::Vertex,   K::Edge,         K::Path,             K::PathWithProperty, K::BigDecimal,
    K::ArrayF32, K::ArrayInt32,   K::ArrayInt64,       K::ArrayString, K::ArrayEdgeKey,
    K::Double,   K::Byte,         K::Boolean,
};

}  // namespace
}  // namespace velmoran

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmoran;
  Result<PlDataset> dataset =
      read_pl_dataset(std::string(reinterpret_cast<const char*>(data), size), std::string());
  if (!dataset.ok()) return 0;
  for (const ArrowColumn& column : dataset->frame.columns) {
    for (const K hint : kHints) (void)series_to_values(column.array, ValueType(hint));
  }
  TextTable table;
  if (fill_pl_dataset_table(*dataset, true, SchemaLabels(), table).ok()) (void)table.render();
  return 0;
}
