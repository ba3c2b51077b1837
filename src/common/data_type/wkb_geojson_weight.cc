// least_geojson_text: the GeoJSON text of a well-known binary geometry weighed from its headers
// and counts, before any of it is read into values.
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/data_type/geometry_geojson.h"
#include "common/data_type/wkb_format.h"
#include "common/data_type/wkb_reader.h"

namespace velmoran {
namespace {

// One pass over the geometry with the reader's checks. Each step adds the least text of what
// it passes over and gives false where the reader would fail, the weight then being what was
// weighed up to there. Collections recurse to the reader's depth at most.
class WkbTextWeigher {
 public:
  explicit WkbTextWeigher(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  GeoJsonWeight weigh() {
    const bool readable = geometry(0) && position_ == bytes_.size();
    return {weight_, readable};
  }

 private:
  bool geometry(std::size_t depth) {
    GeometryType type{};
    return header(type) && body(type, depth);
  }

  bool header(GeometryType& type) {
    if (remaining() < 1 || bytes_[position_] > 1) return false;
    little_endian_ = bytes_[position_] == 1;
    ++position_;
    std::uint32_t code = 0;
    if (!number(code) || code < 1 || code > 7) return false;
    type = static_cast<GeometryType>(code);
    return true;
  }

  bool body(GeometryType type, std::size_t depth) {
    weight_ += geojson_frame_text(type);
    switch (type) {
      case GeometryType::Point:
        return position();
      case GeometryType::LineString:
        return line_string();
      case GeometryType::Polygon:
        return polygon();
      case GeometryType::MultiPoint:
        return members(GeometryType::Point, &WkbTextWeigher::position);
      case GeometryType::MultiLineString:
        return members(GeometryType::LineString, &WkbTextWeigher::line_string);
      case GeometryType::MultiPolygon:
        return members(GeometryType::Polygon, &WkbTextWeigher::polygon);
      case GeometryType::GeometryCollection:
        return collection(depth);
    }
    return false;
  }

  bool position() {
    if (remaining() < kWkbCoordSize) return false;
    position_ += kWkbCoordSize;
    weight_ += kLeastGeoJsonPositionText;
    return true;
  }

  bool line_string() {
    std::uint32_t count = 0;
    if (!list(kWkbCoordSize, count)) return false;
    position_ += std::size_t{count} * kWkbCoordSize;  // backed by the bytes, as list checked
    weight_ += std::size_t{count} * kLeastGeoJsonPositionText;
    return true;
  }

  // No rings print as an empty exterior ring: "[[]]".
  bool polygon() {
    std::uint32_t rings = 0;
    if (!list(kWkbCountSize, rings)) return false;
    if (rings == 0) weight_ += geojson_list_text(0);
    for (std::uint32_t i = 0; i < rings; ++i) {
      if (!line_string()) return false;
    }
    return true;
  }

  // Each member of a multi-geometry is a whole geometry of the member type, printed without
  // its frame.
  bool members(GeometryType member_type, bool (WkbTextWeigher::*member)()) {
    std::uint32_t count = 0;
    if (!list(kWkbMinGeometrySize, count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      GeometryType type{};
      if (!header(type) || type != member_type || !(this->*member)()) return false;
    }
    return true;
  }

  bool collection(std::size_t depth) {
    std::uint32_t count = 0;
    if (depth >= kWkbNestingLimit || !list(kWkbMinGeometrySize, count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!geometry(depth + 1)) return false;
    }
    return true;
  }

  // A count of elements of at least `element_size` bytes that fit in what is left, and the
  // brackets and commas of their list.
  bool list(std::size_t element_size, std::uint32_t& count) {
    if (!number(count) || count > remaining() / element_size) return false;
    weight_ += geojson_list_text(count);
    return true;
  }

  bool number(std::uint32_t& value) {
    if (remaining() < 4) return false;
    value = static_cast<std::uint32_t>(wkb_number_at(bytes_, position_, 4, little_endian_));
    position_ += 4;
    return true;
  }

  std::size_t remaining() const { return bytes_.size() - position_; }

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  bool little_endian_ = true;
  std::size_t weight_ = 0;
};

}  // namespace

GeoJsonWeight least_geojson_text(std::span<const std::uint8_t> wkb) {
  return WkbTextWeigher(wkb).weigh();
}

}  // namespace velmoran
