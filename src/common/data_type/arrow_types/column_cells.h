// The table-cell texts of one Arrow column, written without a Value per cell where the
// column's type and hint allow: integers, floats, booleans, strings, blobs and the time hints
// are formatted straight from the column's buffers, JSON bytes and the well-known binary of
// geometries as they are read, and lists one item at a time. Every other column converts one
// element at a time and writes its value's cell text, so that no column's values are held at
// once. Before a cell is converted, what it
// must print at the least is weighed against the room of its row (least_cell_text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/data_type/arrow_types/arrow_array.h"
#include "common/data_type/arrow_types/column_conversion.h"
#include "common/data_type/schema_labels.h"
#include "common/data_type/value.h"
#include "common/data_type/value_type.h"
#include "common/error/error_code.h"
#include "common/text/result.h"

namespace velmoran {

class ColumnCells {
 public:
  // Fails where series_to_values(column, hint) fails whatever the elements: for a type that
  // is not converted. Refers to `column`, which must outlive the result.
  static Result<ColumnCells> of(const ArrowArray& column, const ValueType& hint);

  // Appends the cell text of `row` (below the column's length): what value_cell_text gives
  // for the row's converted value. An element that does not convert appends nothing and
  // gives the failure of its conversion. (Inline, so that the cells written straight from
  // their buffers, which cannot fail, cost no failure check.)
  Result<void> append(std::string& out, std::size_t row, const SchemaLabels& labels) const {
    if (form_ >= Form::Json) return append_value(out, row, labels);
    append_direct(out, row, labels);
    return {};
  }

  // Whether the cell of `row` is refused before it is written, where it may take no more than
  // `room` bytes: its least text passes them (least_cell_text), and its conversion cannot fail,
  // so that it would only be refused later, at a cost its items set. Only the cells that may
  // fail are weighed (a JSON document, a geometry, a list, a converted value): the others are
  // written straight from their buffers, make no value and are cut where they pass the row
  // bound, which the table then refuses. (Inline, so that those cost no call.)
  bool refused_early(std::size_t row, std::size_t room) const {
    return weighed() && weighed_past(row, room);
  }
  // Whether its cells are converted, and so weighed before they are written; the one test of
  // refused_early that the fill makes for every cell, before it finds the room of the row.
  bool weighed() const { return form_ >= Form::Json; }
  // Whether the cell of `row` may fail to convert: never where it is written straight from its
  // buffers, or where the walk of its weigh finds that it cannot.
  bool may_fail(std::size_t row) const;

 private:
  // How the cells are written: the Value kind the conversion would have made, read from the
  // buffer's type; Values for every column whose elements are converted into values.
  enum class Form : std::uint8_t {
    Null,
    Boolean,
    UInt8,
    UInt16,
    UInt32,
    UInt64,
    Int32,
    Int64,
    Int64Time,
    Float32,
    Float64,
    Float64Time,
    Bytes,
    Blob,
    Json,      // written as it is read
    Geometry,  // its GeoJSON written as its well-known binary is read
    List,      // written one item at a time
    Values,    // converted into a value first
  };

  ColumnCells(const ArrowArray& column, Form form) : column_(&column), form_(form) {}
  // The form of a column that needs no values; none for the others.
  static std::optional<Form> direct_form(ArrowTypeId id, const ValueType& hint);
  static std::optional<Form> binary_form(const ValueType& hint);
  Result<void> append_value(std::string& out, std::size_t row, const SchemaLabels& labels) const;
  void append_direct(std::string& out, std::size_t row, const SchemaLabels& labels) const;
  bool weighed_past(std::size_t row, std::size_t room) const;
  bool is_none(std::size_t row) const;
  void append_from_buffer(std::string& out, std::size_t row) const;

  const ArrowArray* column_;
  Form form_;
  ValueKind time_kind_ = ValueKind::Timestamp;  // the two time forms
  ValueType hint_;                              // Form::List and Form::Values
  std::optional<SeriesValues> values_;          // Form::Values
};

}  // namespace velmoran
