// The JSON readers of the schemas: graphs, vertex and edge types, their properties,
// indexes and partitions.
#include "common/proto/catalog_json_internal.h"

namespace velmoran {

VELMORAN_CATALOG_SCHEMA_MESSAGES(VELMORAN_INSTANTIATE_JSON_READER)

}  // namespace velmoran
