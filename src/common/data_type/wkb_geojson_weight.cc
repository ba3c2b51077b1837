// least_geojson_text: the GeoJSON text of a well-known binary geometry weighed from its headers
// and counts, before any of it is read into values.
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/data_type/geometry_geojson.h"
#include "common/data_type/wkb_reader.h"
#include "common/data_type/wkb_walker_internal.h"

namespace velmoran {
namespace {

// The least text of each step of the walk. A line string's coordinates are weighed by their
// count alone.
class WkbWeighSink {
 public:
  static constexpr bool kReadsCoordinates = false;

  void frame_open(GeometryType type) { weight_ += geojson_frame_text(type); }
  void frame_close() {}
  void list_open(std::uint32_t count) { weight_ += geojson_list_text(count); }
  void list_close() {}
  void item(std::uint32_t) {}
  void ring(std::uint32_t) {}
  void coord(Coord) { weight_ += kLeastGeoJsonPositionText; }
  void coordinates(std::uint32_t count) {
    weight_ += std::size_t{count} * kLeastGeoJsonPositionText;
  }

  std::size_t weight() const { return weight_; }

 private:
  std::size_t weight_ = 0;
};

}  // namespace

GeoJsonWeight least_geojson_text(std::span<const std::uint8_t> wkb) {
  WkbWeighSink sink;
  const bool readable = WkbWalker(wkb, sink).walk();
  return {sink.weight(), readable};
}

}  // namespace velmoran
