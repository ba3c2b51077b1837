// Graph elements and big decimals held as Arrow structs, read by position of their fields:
// EdgeKey (UInt64, UInt64, Int64), Vertex (UInt64, properties), Edge (edge-key struct,
// properties), Path (UInt64, list of sub-path structs), PathWithProperty (path struct,
// properties), BigDecimal (big-endian two's-complement bytes, Int64 scale). Properties are the
// bytes of a JSON list of values.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "common/data_type/arrow_types/arrow_array.h"
#include "common/data_type/arrow_types/cell_weigh.h"
#include "common/data_type/graph_element.h"
#include "common/data_type/value.h"
#include "common/data_type/value_type.h"
#include "common/error/error_code.h"
#include "common/text/result.h"

namespace velmoran {

// The element at `row` of a struct array, by its hint; a null struct is None.
Result<Value> extract_struct_column(const ArrowArray& array, std::size_t row,
                                    const ValueType& hint);

// What extract_struct_column(array, row, hint) shows at the least for `row` (not null): under
// BigDecimal, a struct whose fields hold a decimal prints the digits its bytes' bit length
// gives at the least, and cannot fail unless the conversion refuses those bytes for digits that
// no row holds (twos_complement_refusal), which is its failure. Any other weighs nothing and may
// fail.
LeastCellText least_struct_cell_text(const ArrowArray& array, std::size_t row,
                                     const ValueType& hint);

// Nothing when the source key is null.
Result<std::optional<EdgeKey>> edge_key_from_struct_array(const ArrowArray& array, std::size_t row);
// Nothing when the source vertex is null.
Result<std::optional<Path>> sub_paths_from_list_array(const ArrowArray& array, std::size_t row);

// Items [begin, end) of a list's item array, as edge keys: Null items give no keys; other
// items must be structs whose first three fields are UInt64, UInt64 and Int64.
Result<std::vector<std::optional<EdgeKey>>> edge_keys_from_series(const ArrowArray& items,
                                                                  std::size_t begin,
                                                                  std::size_t end);
Result<std::vector<Value>> edge_key_list_to_values(const ArrowArray& items, std::size_t begin,
                                                   std::size_t end);

}  // namespace velmoran
