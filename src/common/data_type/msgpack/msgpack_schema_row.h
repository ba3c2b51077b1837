// The schema row of the first MessagePack batch of a statement: the graph's schema list in
// columnar form, six vectors with one entry per schema.
#pragma once

#include <vector>

#include "common/data_type/data_set.h"
#include "common/error/error_code.h"

namespace velmoran {

// Reads, in order, the schema ids (UInt32, low 16 bits kept), names (String), primary-key
// index fields (Vector of UInt32, read for vertex schemas only), properties (Vector of
// String), vertex flags (Boolean) and epochs (UInt64). The first value of the wrong kind is
// a ValueTypeError "Not a vector: ", "Not an uint32: " … followed by its debug form; a value
// that is missing (a short row or column) reads as None.
Result<std::vector<ClientSchemaInfo>> client_schemas_from_data_set(Row schema_row);

}  // namespace velmoran
