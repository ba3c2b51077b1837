// The one walk over a well-known binary geometry, with every check of its layout, that the
// reader, the weigher of its GeoJSON text and the writer of that text share: each is a sink of
// the walk's steps, so that the three agree on what reads, where it fails and how it prints.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/data_type/geometry.h"
#include "common/data_type/wkb_reader.h"
#include "common/error/error_code.h"

namespace velmoran {

// Where and why the bytes fail to read, as numbers: the weigh makes no text of a failure.
// `offset` is where the walk stood, or where the count began.
struct WkbFault {
  enum class Kind : std::uint8_t {
    Truncated,   // the bytes end at `offset` where `expected` was
    ByteOrder,   // byte order `found` at `offset`
    Type,        // geometry type `found` is none of the seven
    MemberType,  // geometry type `found` where a member of type `limit` was expected
    TooDeep,     // collections nested deeper than kWkbNestingLimit
    Count,       // count `found` at `offset` exceeds the `limit` bytes left
    Trailing,    // `found` bytes after the geometry
  };
  Kind kind = Kind::Truncated;
  std::size_t offset = 0;
  std::uint64_t found = 0;
  std::uint64_t limit = 0;
  std::string_view expected;
};

inline constexpr std::size_t kWkbCoordSize = 16;
// Byte order, type and the shortest body (an empty list).
inline constexpr std::size_t kWkbMinGeometrySize = 1 + 4 + 4;
inline constexpr std::size_t kWkbCountSize = 4;

// The unsigned number of `width` bytes at `position`, which the caller has checked are there.
inline std::uint64_t wkb_number_at(std::span<const std::uint8_t> bytes, std::size_t position,
                                   std::size_t width, bool little_endian) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const std::size_t shift = little_endian ? 8 * i : 8 * (width - 1 - i);
    value |= static_cast<std::uint64_t>(bytes[position + i]) << shift;
  }
  return value;
}

// read_wkb's failure for the fault: InvalidGeometry, naming what was expected where.
ErrorCode wkb_fault_error(const WkbFault& fault);

// The steps of the walk, in the order a sink sees them:
//   frame_open(type) ... frame_close()  a geometry with its type: the whole one, or a member of
//                                       a collection (the members of a multi-geometry have none)
//   list_open(count) ... list_close()   a list of coordinates, rings or members
//   item(index)                         before each item of a list, but the rings of a polygon
//   ring(index)                         before each ring of a polygon
//   coord(coord)                        a coordinate
// A polygon of no rings is walked as one of one empty ring, which is what it reads and prints
// as. A sink whose kReadsCoordinates is false is given coordinates(count) for the coordinates
// of a line string instead of their items, the bytes then passed over unread. A failure ends
// the walk at once, the steps open left open.
template <typename Sink>
class WkbWalker {
 public:
  WkbWalker(std::span<const std::uint8_t> bytes, Sink& sink) : bytes_(bytes), sink_(sink) {}

  // Walks the one geometry that fills the bytes exactly; false where it does not, with fault().
  bool walk() {
    if (!geometry(0)) return false;
    if (position_ == bytes_.size()) return true;
    return fail(WkbFault::Kind::Trailing, position_, bytes_.size() - position_);
  }

  const WkbFault& fault() const { return fault_; }

 private:
  using Kind = WkbFault::Kind;

  bool geometry(std::size_t depth) {
    GeometryType type{};
    if (!header(type)) return false;
    sink_.frame_open(type);
    if (!body(type, depth)) return false;
    sink_.frame_close();
    return true;
  }

  // The byte order, which holds for the rest of this geometry, and the type.
  bool header(GeometryType& type) {
    if (remaining() < 1) return truncated("a byte order");
    const std::uint8_t order = bytes_[position_];
    if (order > 1) return fail(Kind::ByteOrder, position_, order);
    ++position_;
    little_endian_ = order == 1;
    std::uint32_t code = 0;
    if (!number("a geometry type", code)) return false;
    if (code < 1 || code > 7) return fail(Kind::Type, position_, code);
    type = static_cast<GeometryType>(code);
    return true;
  }

  bool body(GeometryType type, std::size_t depth) {
    switch (type) {
      case GeometryType::Point:
        return coord();
      case GeometryType::LineString:
        return line_string();
      case GeometryType::Polygon:
        return polygon();
      case GeometryType::MultiPoint:
        return members(GeometryType::Point, &WkbWalker::coord);
      case GeometryType::MultiLineString:
        return members(GeometryType::LineString, &WkbWalker::line_string);
      case GeometryType::MultiPolygon:
        return members(GeometryType::Polygon, &WkbWalker::polygon);
      case GeometryType::GeometryCollection:
        return collection(depth);
    }
    return fail(Kind::Type, position_, static_cast<std::uint32_t>(type));
  }

  // Each member of a multi-geometry is a whole geometry of the member type, with its own byte
  // order, walked without its frame.
  bool members(GeometryType member_type, bool (WkbWalker::*member)()) {
    std::uint32_t count = 0;
    if (!list_count(kWkbMinGeometrySize, count)) return false;
    sink_.list_open(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      sink_.item(i);
      GeometryType type{};
      if (!header(type)) return false;
      if (type != member_type) {
        return fail(Kind::MemberType, position_, static_cast<std::uint32_t>(type),
                    static_cast<std::uint32_t>(member_type));
      }
      if (!(this->*member)()) return false;
    }
    sink_.list_close();
    return true;
  }

  bool collection(std::size_t depth) {
    if (depth >= kWkbNestingLimit) return fail(Kind::TooDeep, position_);
    std::uint32_t count = 0;
    if (!list_count(kWkbMinGeometrySize, count)) return false;
    sink_.list_open(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      sink_.item(i);
      if (!geometry(depth + 1)) return false;
    }
    sink_.list_close();
    return true;
  }

  bool polygon() {
    std::uint32_t rings = 0;
    if (!list_count(kWkbCountSize, rings)) return false;
    if (rings == 0) {
      sink_.list_open(1);
      sink_.ring(0);
      sink_.list_open(0);
      sink_.list_close();
      sink_.list_close();
      return true;
    }
    sink_.list_open(rings);
    for (std::uint32_t i = 0; i < rings; ++i) {
      sink_.ring(i);
      if (!line_string()) return false;
    }
    sink_.list_close();
    return true;
  }

  // The count checked backs every coordinate, so none of them can fail.
  bool line_string() {
    std::uint32_t count = 0;
    if (!list_count(kWkbCoordSize, count)) return false;
    sink_.list_open(count);
    if constexpr (Sink::kReadsCoordinates) {
      for (std::uint32_t i = 0; i < count; ++i) {
        sink_.item(i);
        coord();
      }
    } else {
      position_ += std::size_t{count} * kWkbCoordSize;
      sink_.coordinates(count);
    }
    sink_.list_close();
    return true;
  }

  bool coord() {
    double x = 0;
    double y = 0;
    if (!float64(x) || !float64(y)) return false;
    sink_.coord(Coord{x, y});
    return true;
  }

  // A count whose elements, at `min_element_size` bytes each, cannot fit in what is left
  // fails before any sink is told of it, so that no sink reserves room for it.
  bool list_count(std::size_t min_element_size, std::uint32_t& count) {
    if (!number("a count", count)) return false;
    if (count <= remaining() / min_element_size) return true;
    return fail(Kind::Count, position_ - kWkbCountSize, count, remaining());
  }

  bool number(std::string_view what, std::uint32_t& value) {
    if (remaining() < 4) return truncated(what);
    value = static_cast<std::uint32_t>(wkb_number_at(bytes_, position_, 4, little_endian_));
    position_ += 4;
    return true;
  }

  bool float64(double& value) {
    if (remaining() < 8) return truncated("a coordinate");
    value = std::bit_cast<double>(wkb_number_at(bytes_, position_, 8, little_endian_));
    position_ += 8;
    return true;
  }

  std::size_t remaining() const { return bytes_.size() - position_; }

  bool truncated(std::string_view what) {
    fault_ = {Kind::Truncated, position_, 0, 0, what};
    return false;
  }
  bool fail(Kind kind, std::size_t offset, std::uint64_t found = 0, std::uint64_t limit = 0) {
    fault_ = {kind, offset, found, limit, {}};
    return false;
  }

  std::span<const std::uint8_t> bytes_;
  Sink& sink_;
  std::size_t position_ = 0;
  bool little_endian_ = true;
  WkbFault fault_;
};

}  // namespace velmoran
