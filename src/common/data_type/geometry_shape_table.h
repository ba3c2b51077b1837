// The table of shape readers of a geometry, written once over both formats and indexed by the
// variant of Geometry::shape: every shape but the collection is a record or a wrapper of the
// value model, read by the format's reader of its type; `Collection` reads the collection, whose
// elements lead back to the geometry.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>
#include <variant>

#include "common/data_type/geometry.h"
#include "common/data_type/value_records.h"

namespace velmoran {

template <typename Format, auto Collection>
struct GeometryShapeTable {
  using Input = typename Format::Input;
  using Result = typename Format::template Result<Geometry>;
  using Reader = Result (*)(Input&);
  using Shapes = decltype(Geometry::shape);

  // One reader per shape, each a function of its own, so that the frame that recurses through
  // nested collections holds only what a collection needs.
  template <typename Shape>
  static Result shape_of(Input& input) {
    auto shape = Format::template ReadOf<Shape>::read(input);
    if (!shape.ok()) return Format::template failed<Geometry>(std::move(shape).error());
    return Geometry{Shape{std::move(shape).value()}};
  }

  template <typename Shape>
  static constexpr Reader reader_of() {
    if constexpr (std::is_same_v<Shape, GeometryCollection>) {
      return Collection;
    } else {
      return shape_of<Shape>;
    }
  }

  template <std::size_t... Index>
  static constexpr std::array<Reader, sizeof...(Index)> readers(std::index_sequence<Index...>) {
    return {reader_of<std::variant_alternative_t<Index, Shapes>>()...};
  }

  static constexpr auto kReaders = readers(std::make_index_sequence<std::variant_size_v<Shapes>>{});
  static_assert(std::size(kReaders) == std::size(kGeometryNames));
};

}  // namespace velmoran
