// The fields packed into vertex keys and into the `combined_ts` of edge keys. They are
// decoded whenever they are shown and never stored. All decoding is done on the unsigned
// word, so every 64-bit pattern decodes.
#pragma once

#include <cstdint>

#include "common/data_type/value.h"

namespace velmoran {

// Bits 55-63: the vertex type.
std::uint16_t vertex_type_id(VertexKey key);
// Bits 50-54: the partition.
std::uint8_t vertex_partition_id(VertexKey key);

// Bit 61 set: type id in bits 49-60, time-stamp magnitude in bits 0-48; clear: type id in
// bits 47-60, magnitude in bits 0-46. Bit 63 set negates the time stamp; bit 62 is not read.
std::uint16_t edge_type_id(std::int64_t combined_ts);
std::int64_t edge_timestamp(std::int64_t combined_ts);

// The time stamp shifted by a schema's epoch, with 64-bit wrap-around.
std::int64_t shift_by_epoch(std::int64_t timestamp, std::uint64_t epoch);

}  // namespace velmoran
