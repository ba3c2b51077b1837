#include "common/data_type/wkb_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "common/data_type/wkb_format.h"

namespace velmoran {
namespace {

constexpr std::size_t kCoordSize = kWkbCoordSize;
constexpr std::size_t kMinGeometrySize = kWkbMinGeometrySize;
constexpr std::size_t kCountSize = kWkbCountSize;
// An announced count reserves at most this much up front; beyond it a list grows only as its
// elements are read.
constexpr std::size_t kMaxReserveBytes = std::size_t{1} << 20;

template <typename T>
void reserve_for(std::vector<T>& elements, std::uint32_t count) {
  elements.reserve(std::min<std::size_t>(count, kMaxReserveBytes / sizeof(T)));
}

// A cursor over the bytes of one WKB geometry. Every read is checked against what is left, and
// every count against the bytes its elements need at least, before any room is reserved.
class WkbReader {
 public:
  explicit WkbReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  Result<Geometry> read_document() {
    TRY_ASSIGN(Geometry geometry, read_geometry(0));
    if (position_ != bytes_.size()) {
      return invalid(fmt::format("{} bytes after the geometry", bytes_.size() - position_));
    }
    return geometry;
  }

 private:
  Result<Geometry> read_geometry(std::size_t depth) {
    TRY_ASSIGN(const GeometryType type, read_header());
    return read_body(type, depth);
  }

  // The byte order, which holds for the rest of this geometry, and the type.
  Result<GeometryType> read_header() {
    if (remaining() < 1) return truncated("a byte order");
    const std::uint8_t order = bytes_[position_];
    if (order > 1) return invalid(fmt::format("byte order {} at offset {}", order, position_));
    ++position_;
    little_endian_ = order == 1;
    TRY_ASSIGN(const std::uint32_t type, read_u32("a geometry type"));
    if (type < 1 || type > 7) {
      return invalid(fmt::format("unsupported geometry type {}", type));
    }
    return static_cast<GeometryType>(type);
  }

  Result<Geometry> read_body(GeometryType type, std::size_t depth) {
    switch (type) {
      case GeometryType::Point: {
        TRY_ASSIGN(const Coord coord, read_coord());
        return Geometry{Point{coord}};
      }
      case GeometryType::LineString: {
        TRY_ASSIGN(LineString line, read_line_string());
        return Geometry{std::move(line)};
      }
      case GeometryType::Polygon: {
        TRY_ASSIGN(Polygon polygon, read_polygon());
        return Geometry{std::move(polygon)};
      }
      case GeometryType::MultiPoint:
        return read_multi<MultiPoint, Point>(GeometryType::Point, &MultiPoint::points);
      case GeometryType::MultiLineString:
        return read_multi<MultiLineString, LineString>(GeometryType::LineString,
                                                       &MultiLineString::line_strings);
      case GeometryType::MultiPolygon:
        return read_multi<MultiPolygon, Polygon>(GeometryType::Polygon, &MultiPolygon::polygons);
      case GeometryType::GeometryCollection:
        return read_collection(depth);
    }
    return invalid("unsupported geometry type");
  }

  // Each member of a multi-geometry is a whole WKB geometry of the member type, with its own
  // byte order.
  template <typename Multi, typename Member>
  Result<Geometry> read_multi(GeometryType member_type, std::vector<Member> Multi::*members) {
    TRY_ASSIGN(const std::uint32_t count, read_count(kMinGeometrySize));
    Multi multi;
    reserve_for(multi.*members, count);
    for (std::uint32_t i = 0; i < count; ++i) {
      TRY_ASSIGN(const GeometryType type, read_header());
      if (type != member_type) {
        return invalid(fmt::format("geometry type {} where a member of type {} was expected",
                                   static_cast<std::uint32_t>(type),
                                   static_cast<std::uint32_t>(member_type)));
      }
      TRY_ASSIGN(Geometry member, read_body(type, 0));
      (multi.*members).push_back(std::get<Member>(std::move(member.shape)));
    }
    return Geometry{std::move(multi)};
  }

  Result<Geometry> read_collection(std::size_t depth) {
    if (depth >= kWkbNestingLimit) return invalid("geometry collections nested too deep");
    TRY_ASSIGN(const std::uint32_t count, read_count(kMinGeometrySize));
    // Nothing is reserved: every nesting level could reserve again from the same bytes.
    GeometryCollection collection;
    for (std::uint32_t i = 0; i < count; ++i) {
      TRY_ASSIGN(Geometry member, read_geometry(depth + 1));
      collection.geometries.push_back(std::move(member));
    }
    return Geometry{std::move(collection)};
  }

  Result<Polygon> read_polygon() {
    TRY_ASSIGN(const std::uint32_t ring_count, read_count(kCountSize));
    Polygon polygon;
    if (ring_count == 0) return polygon;
    TRY_ASSIGN(polygon.exterior, read_line_string());
    reserve_for(polygon.interiors, ring_count - 1);
    for (std::uint32_t i = 1; i < ring_count; ++i) {
      TRY_ASSIGN(LineString ring, read_line_string());
      polygon.interiors.push_back(std::move(ring));
    }
    return polygon;
  }

  Result<LineString> read_line_string() {
    TRY_ASSIGN(const std::uint32_t count, read_count(kCoordSize));
    LineString line;
    reserve_for(line.coords, count);
    for (std::uint32_t i = 0; i < count; ++i) {
      TRY_ASSIGN(const Coord coord, read_coord());
      line.coords.push_back(coord);
    }
    return line;
  }

  Result<Coord> read_coord() {
    TRY_ASSIGN(const double x, read_f64());
    TRY_ASSIGN(const double y, read_f64());
    return Coord{x, y};
  }

  // A count whose elements, at `min_element_size` bytes each, cannot fit in what is left
  // fails before anything is reserved.
  Result<std::uint32_t> read_count(std::size_t min_element_size) {
    TRY_ASSIGN(const std::uint32_t count, read_u32("a count"));
    if (count > remaining() / min_element_size) {
      return invalid(fmt::format("count {} at offset {} exceeds the {} bytes left", count,
                                 position_ - kCountSize, remaining()));
    }
    return count;
  }

  Result<std::uint32_t> read_u32(std::string_view what) {
    if (remaining() < 4) return truncated(what);
    const auto value =
        static_cast<std::uint32_t>(wkb_number_at(bytes_, position_, 4, little_endian_));
    position_ += 4;
    return value;
  }

  Result<double> read_f64() {
    if (remaining() < 8) return truncated("a coordinate");
    const std::uint64_t bits = wkb_number_at(bytes_, position_, 8, little_endian_);
    position_ += 8;
    return std::bit_cast<double>(bits);
  }

  std::size_t remaining() const { return bytes_.size() - position_; }

  Failure<ErrorCode> truncated(std::string_view what) const {
    return fail(ErrorCode::InvalidGeometry(
        fmt::format("well-known binary ends at offset {} where {} was expected", position_, what)));
  }
  static Failure<ErrorCode> invalid(std::string_view what) {
    return fail(ErrorCode::InvalidGeometry(fmt::format("well-known binary: {}", what)));
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  bool little_endian_ = true;
};

}  // namespace

Result<Geometry> read_wkb(std::span<const std::uint8_t> bytes) {
  return WkbReader(bytes).read_document();
}

}  // namespace velmoran
