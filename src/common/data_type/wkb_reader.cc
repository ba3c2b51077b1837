/*
 * Reads well-known binary into a Geometry by driving the shared WkbWalker with a sink that builds
 * the tree, and turns the walker's fault into an InvalidGeometry error with a message. WkbTreeSink
 * keeps a stack of geometries under construction. frame_open pushes an empty shape, and each
 * geometry counts its own open lists so that list_open, item and coord land on the right part.
 * frame_close pops a geometry either into the result or into the collection beneath it.
 * Reservations are capped, so an announced count alone cannot force a large allocation.
 */
#include "common/data_type/wkb_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "common/data_type/wkb_walker_internal.h"

namespace velmoran {
namespace {

// An announced count reserves at most this much up front; beyond it a list grows only as its
// elements are read.
constexpr std::size_t kMaxReserveBytes = std::size_t{1} << 20;

template <typename T>
void reserve_for(std::vector<T>& elements, std::uint32_t count) {
  // Reserves the announced count but never more than kMaxReserveBytes worth of elements; for
  // 16-byte elements that is 65536. A count of 4294967295 therefore reserves 1 MiB, and further
  // growth comes only from elements actually read.
  elements.reserve(std::min<std::size_t>(count, kMaxReserveBytes / sizeof(T)));
}

// The given type's shape with nothing in it, for later steps to fill. GeometryCollection breaks
// out to the final return.
Geometry empty_geometry(GeometryType type) {
  switch (type) {
    case GeometryType::Point:
      return Geometry{Point{}};
    case GeometryType::LineString:
      return Geometry{LineString{}};
    case GeometryType::Polygon:
      return Geometry{Polygon{}};
    case GeometryType::MultiPoint:
      return Geometry{MultiPoint{}};
    case GeometryType::MultiLineString:
      return Geometry{MultiLineString{}};
    case GeometryType::MultiPolygon:
      return Geometry{MultiPolygon{}};
    case GeometryType::GeometryCollection:
      break;
  }
  return Geometry{GeometryCollection{}};
}

// The first ring of a polygon is its exterior, the others its interiors, each begun by the
// walk's ring step.
LineString& open_ring(Polygon& polygon) {
  // Until an interior exists, the open ring is the exterior. Each later ring step appends an
  // interior, which then becomes the open ring.
  return polygon.interiors.empty() ? polygon.exterior : polygon.interiors.back();
}

// `depth` 1 is the list of rings, 2 the coordinates of the ring open.
void open_polygon_list(Polygon& polygon, std::size_t depth, std::uint32_t count) {
  if (depth == 1) {
    // The ring count includes the exterior, so interiors take count - 1. A count of 0 is tested
    // first because 0 - 1 would wrap to 4294967295.
    reserve_for(polygon.interiors, count == 0 ? 0 : count - 1);
  } else {
    reserve_for(open_ring(polygon).coords, count);
  }
}

// The list of `count` items that opens at `depth` within a shape: its members at 1, then
// what its members hold.
template <typename Shape>
void open_list(Shape& shape, std::size_t depth, std::uint32_t count) {
  if constexpr (std::is_same_v<Shape, LineString>) {
    reserve_for(shape.coords, count);
  } else if constexpr (std::is_same_v<Shape, Polygon>) {
    open_polygon_list(shape, depth, count);
  } else if constexpr (std::is_same_v<Shape, MultiPoint>) {
    reserve_for(shape.points, count);
  } else if constexpr (std::is_same_v<Shape, MultiLineString>) {
    // At depth 2 the list is the coordinates of the last line string, which add_member appended at
    // the item step of depth 1.
    if (depth == 1) return reserve_for(shape.line_strings, count);
    reserve_for(shape.line_strings.back().coords, count);
  } else if constexpr (std::is_same_v<Shape, MultiPolygon>) {
    if (depth == 1) return reserve_for(shape.polygons, count);
    // A MultiPolygon's depth 1 is its polygons, so subtracting one gives the polygon's own
    // numbering: rings at 1 and a ring's coordinates at 2.
    open_polygon_list(shape.polygons.back(), depth - 1, count);
  }
  // Nothing is reserved for a collection: every nesting level could reserve again from the
  // same bytes.
}

template <typename Shape>
void add_member(Shape& shape) {
  // Appends an empty member for later coords and lists to fill. Single shapes and collections take
  // nothing here.
  if constexpr (std::is_same_v<Shape, MultiPoint>) {
    shape.points.emplace_back();
  } else if constexpr (std::is_same_v<Shape, MultiLineString>) {
    shape.line_strings.emplace_back();
  } else if constexpr (std::is_same_v<Shape, MultiPolygon>) {
    shape.polygons.emplace_back();
  }
}

template <typename Shape>
void add_coord(Shape& shape, Coord coord) {
  // A Point takes its one coordinate by assignment; the other shapes append to their innermost
  // open part, which is the open ring or the last member.
  if constexpr (std::is_same_v<Shape, Point>) {
    shape.coord = coord;
  } else if constexpr (std::is_same_v<Shape, LineString>) {
    shape.coords.push_back(coord);
  } else if constexpr (std::is_same_v<Shape, Polygon>) {
    open_ring(shape).coords.push_back(coord);
  } else if constexpr (std::is_same_v<Shape, MultiPoint>) {
    shape.points.back().coord = coord;
  } else if constexpr (std::is_same_v<Shape, MultiLineString>) {
    shape.line_strings.back().coords.push_back(coord);
  } else if constexpr (std::is_same_v<Shape, MultiPolygon>) {
    open_ring(shape.polygons.back()).coords.push_back(coord);
  }
}

// Builds the geometry that the walk passes over. Its steps go to the innermost geometry open,
// by how many of its lists are open.
class WkbTreeSink {
 public:
  static constexpr bool kReadsCoordinates = true;

  void frame_open(GeometryType type) { open_.push_back({empty_geometry(type)}); }
  void frame_close() {
    // Popping before the empty test tells the outermost geometry, which becomes the result, from a
    // nested one. A nested geometry is added to the GeometryCollection below it.
    Geometry geometry = std::move(open_.back().geometry);
    open_.pop_back();
    if (open_.empty()) {
      read_ = std::move(geometry);
    } else {
      std::get<GeometryCollection>(open_.back().geometry.shape)
          .geometries.push_back(std::move(geometry));
    }
  }
  void list_open(std::uint32_t count) {
    Open& top = open_.back();
    // This geometry's open-list count, after the increment, is the depth handed to open_list. For
    // example, the second list opened in a Polygon is a ring's coordinates.
    ++top.lists;
    std::visit([&](auto& shape) { open_list(shape, top.lists, count); }, top.geometry.shape);
  }
  void list_close() { --open_.back().lists; }
  void item(std::uint32_t) {
    Open& top = open_.back();
    // Only items of a geometry's outermost list add members. Items inside rings or coordinate
    // lists add nothing, since their contents arrive as coord steps.
    if (top.lists == 1) std::visit([](auto& shape) { add_member(shape); }, top.geometry.shape);
  }
  void ring(std::uint32_t index) {
    // Ring 0 is the exterior that every Polygon already holds. Each later ring gets a new
    // interior, either on the polygon itself or on the last polygon of a MultiPolygon.
    if (index == 0) return;
    Geometry& top = open_.back().geometry;
    Polygon& polygon = std::holds_alternative<Polygon>(top.shape)
                           ? std::get<Polygon>(top.shape)
                           : std::get<MultiPolygon>(top.shape).polygons.back();
    polygon.interiors.emplace_back();
  }
  void coord(Coord coord) {
    std::visit([&](auto& shape) { add_coord(shape, coord); }, open_.back().geometry.shape);
  }

  // Meaningful only after a successful walk; moves the result out.
  Geometry take() { return std::move(read_); }

 private:
  // A geometry under construction and the number of its lists now open, which is the depth that
  // list and item steps are routed by.
  struct Open {
    Geometry geometry;
    std::size_t lists = 0;
  };
  std::vector<Open> open_;
  Geometry read_;
};

}  // namespace

ErrorCode wkb_fault_error(const WkbFault& fault) {
  using Kind = WkbFault::Kind;
  // Each fault kind builds its message from the fault's offset, expected, found and limit fields.
  // Trailing breaks out to the final return, where found is the count of extra bytes, e.g. "1
  // bytes after the geometry".
  switch (fault.kind) {
    case Kind::Truncated:
      return ErrorCode::InvalidGeometry(
          fmt::format("well-known binary ends at offset {} where {} was expected", fault.offset,
                      fault.expected));
    case Kind::ByteOrder:
      return ErrorCode::InvalidGeometry(
          fmt::format("well-known binary: byte order {} at offset {}", fault.found, fault.offset));
    case Kind::Type:
      return ErrorCode::InvalidGeometry(
          fmt::format("well-known binary: unsupported geometry type {}", fault.found));
    case Kind::MemberType:
      return ErrorCode::InvalidGeometry(
          fmt::format("well-known binary: geometry type {} where a member of type {} was expected",
                      fault.found, fault.limit));
    case Kind::TooDeep:
      return ErrorCode::InvalidGeometry("well-known binary: geometry collections nested too deep");
    case Kind::Count:
      return ErrorCode::InvalidGeometry(
          fmt::format("well-known binary: count {} at offset {} exceeds the {} bytes left",
                      fault.found, fault.offset, fault.limit));
    case Kind::Trailing:
      break;
  }
  return ErrorCode::InvalidGeometry(
      fmt::format("well-known binary: {} bytes after the geometry", fault.found));
}

Result<Geometry> read_wkb(std::span<const std::uint8_t> bytes) {
  WkbTreeSink tree;
  WkbWalker walker(bytes, tree);
  // On a fault the partly built tree is dropped with the sink, and only the error is returned.
  if (!walker.walk()) return fail(wkb_fault_error(walker.fault()));
  return tree.take();
}

}  // namespace velmoran
