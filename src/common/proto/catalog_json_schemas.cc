// The JSON readers of the schemas: graphs, vertex and edge types, their properties,
// indexes and partitions.
#include "common/proto/catalog_json_internal.h"

namespace velmoran {

VELMORAN_INSTANTIATE_JSON_READER(GraphMsg)
VELMORAN_INSTANTIATE_JSON_READER(PropertyMsg)
VELMORAN_INSTANTIATE_JSON_READER(IndexPropertyMsg)
VELMORAN_INSTANTIATE_JSON_READER(VertexSchemaMsg)
VELMORAN_INSTANTIATE_JSON_READER(EdgeSchemaMsg)
VELMORAN_INSTANTIATE_JSON_READER(IndexSchemaMsg)
VELMORAN_INSTANTIATE_JSON_READER(VertexTypePairMsg)
VELMORAN_INSTANTIATE_JSON_READER(PartitionSchemaMsg)

}  // namespace velmoran
