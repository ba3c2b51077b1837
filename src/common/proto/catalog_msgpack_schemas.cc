// The MessagePack readers of the schemas: graphs, vertex and edge types, their properties,
// indexes and partitions.
#include "common/proto/catalog_msgpack_internal.h"

namespace velmoran {

VELMORAN_CATALOG_SCHEMA_MESSAGES(VELMORAN_INSTANTIATE_MP_READER)

}  // namespace velmoran
