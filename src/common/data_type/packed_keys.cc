/*
 * Decodes the fields packed into 64-bit vertex keys and edge `combined_ts` words by shifting and
 * masking the unsigned word; for edges, bit 61 chooses between two widths of type id and
 * time-stamp magnitude.
 */
#include "common/data_type/packed_keys.h"

namespace velmoran {
namespace {

constexpr std::uint64_t kWideTypeLayoutBit = std::uint64_t{1} << 61;
constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;

}  // namespace

std::uint16_t vertex_type_id(VertexKey key) { return static_cast<std::uint16_t>(key.id >> 55); }

std::uint8_t vertex_partition_id(VertexKey key) {
  return static_cast<std::uint8_t>((key.id >> 50) & 0x1f);
}

std::uint16_t edge_type_id(std::int64_t combined_ts) {
  const auto word = static_cast<std::uint64_t>(combined_ts);
  // With bit 61 set the type has 12 bits, so a word with every bit set gives 4095; otherwise it
  // takes the 14 bits below bit 61.
  if (word & kWideTypeLayoutBit) return static_cast<std::uint16_t>((word >> 49) & 0xfff);
  return static_cast<std::uint16_t>((word >> 47) & 0x3fff);
}

std::int64_t edge_timestamp(std::int64_t combined_ts) {
  const auto word = static_cast<std::uint64_t>(combined_ts);
  const std::uint64_t magnitude =
      (word & kWideTypeLayoutBit) ? word & 0x1ffffffffffff : word & 0x7fffffffffff;
  // The magnitude has at most 49 bits, so its negation is always representable.
  const auto timestamp = static_cast<std::int64_t>(magnitude);
  return (word & kSignBit) ? -timestamp : timestamp;
}

std::int64_t shift_by_epoch(std::int64_t timestamp, std::uint64_t epoch) {
  // Adding in unsigned arithmetic makes overflow wrap rather than be undefined: 5 plus the largest
  // uint64 gives 4.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(timestamp) + epoch);
}

}  // namespace velmoran
