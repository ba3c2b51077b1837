// The MessagePack readers of the schemas: graphs, vertex and edge types, their properties,
// indexes and partitions.
#include "common/proto/catalog_msgpack_internal.h"

namespace velmoran {

VELMORAN_INSTANTIATE_MP_READER(GraphMsg)
VELMORAN_INSTANTIATE_MP_READER(PropertyMsg)
VELMORAN_INSTANTIATE_MP_READER(IndexPropertyMsg)
VELMORAN_INSTANTIATE_MP_READER(VertexSchemaMsg)
VELMORAN_INSTANTIATE_MP_READER(EdgeSchemaMsg)
VELMORAN_INSTANTIATE_MP_READER(IndexSchemaMsg)
VELMORAN_INSTANTIATE_MP_READER(VertexTypePairMsg)
VELMORAN_INSTANTIATE_MP_READER(PartitionSchemaMsg)

}  // namespace velmoran
