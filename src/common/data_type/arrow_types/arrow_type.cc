/*
 * Gives per-type facts about Arrow types: a table built from VELMORAN_ARROW_TYPES holds each id's
 * name and fixed width, small predicates group ids into strings, binaries, views and lists, and
 * arrow_type_name builds a readable name by appending each type's parameters and recursing into
 * its children.
 */
#include "common/data_type/arrow_types/arrow_type.h"

#include <array>

namespace velmoran {
namespace {

struct TypeIdRow {
  std::string_view name;
  std::size_t width;
};

// Holds one row for each entry of VELMORAN_ARROW_TYPES, in that order; lookups index it by the
// id's numeric value, so the ids must count from zero in the same order.
constexpr std::array kTypeIds = {
#define VELMORAN_ARROW_TYPE_ROW(id, name, width) TypeIdRow{name, width},
    VELMORAN_ARROW_TYPES(VELMORAN_ARROW_TYPE_ROW)
#undef VELMORAN_ARROW_TYPE_ROW
};

std::string_view unit_name(ArrowTimeUnit unit) {
  switch (unit) {
    case ArrowTimeUnit::Second:
      return "Second";
    case ArrowTimeUnit::Millisecond:
      return "Millisecond";
    case ArrowTimeUnit::Microsecond:
      return "Microsecond";
    case ArrowTimeUnit::Nanosecond:
      return "Nanosecond";
  }
  // Reached only for a value outside the four units, and it falls back to the first name.
  return "Second";
}

}  // namespace

// Written out: defaulting it out of line over the recursive field list crashes clang 16.
bool operator==(const ArrowType& a, const ArrowType& b) {
  // Every field takes part, and the children are compared recursively through this same operator
  // by way of the vector's ==.
  return a.id == b.id && a.unit == b.unit && a.precision == b.precision && a.scale == b.scale &&
         a.list_size == b.list_size && a.timezone == b.timezone && a.children == b.children;
}

std::string_view arrow_type_id_name(ArrowTypeId id) {
  return kTypeIds[static_cast<std::size_t>(id)].name;
}

// Zero marks a type with no single fixed width, and items_kept_anyway reads it that way.
std::size_t arrow_fixed_width(ArrowTypeId id) {
  return kTypeIds[static_cast<std::size_t>(id)].width;
}

bool is_arrow_string(ArrowTypeId id) {
  return id == ArrowTypeId::Utf8 || id == ArrowTypeId::LargeUtf8 || id == ArrowTypeId::Utf8View;
}

bool is_arrow_binary(ArrowTypeId id) {
  return id == ArrowTypeId::Binary || id == ArrowTypeId::LargeBinary ||
         id == ArrowTypeId::BinaryView;
}

bool is_arrow_view(ArrowTypeId id) {
  return id == ArrowTypeId::Utf8View || id == ArrowTypeId::BinaryView;
}

bool is_arrow_list(ArrowTypeId id) {
  return id == ArrowTypeId::List || id == ArrowTypeId::LargeList;
}

// Names nest no deeper than the reader lets types nest, so the recursion is bounded.
std::string arrow_type_name(const ArrowType& type) {
  std::string name(arrow_type_id_name(type.id));
  switch (type.id) {
    case ArrowTypeId::Decimal128:
      return name + "(" + std::to_string(type.precision) + ", " + std::to_string(type.scale) + ")";
    case ArrowTypeId::Time32:
    case ArrowTypeId::Time64:
    case ArrowTypeId::Duration:
      return name + "(" + std::string(unit_name(type.unit)) + ")";
    case ArrowTypeId::Timestamp:
      // The timezone is added only when it is set, giving name(Millisecond) or name(Millisecond,
      // zone).
      return name + "(" + std::string(unit_name(type.unit)) +
             (type.timezone.empty() ? "" : ", " + type.timezone) + ")";
    case ArrowTypeId::List:
    case ArrowTypeId::LargeList:
      // A list type with no child gives its bare name, so an empty children list is never indexed.
      return type.children.empty() ? name
                                   : name + "(" + arrow_type_name(type.children[0].type) + ")";
    case ArrowTypeId::FixedSizeList:
      return type.children.empty() ? name
                                   : name + "(" + arrow_type_name(type.children[0].type) + ", " +
                                         std::to_string(type.list_size) + ")";
    case ArrowTypeId::Struct: {
      name += "(";
      // Each field is written as its name, a colon and its type name, with commas between fields.
      for (std::size_t i = 0; i < type.children.size(); ++i) {
        if (i > 0) name += ", ";
        name += type.children[i].name + ": " + arrow_type_name(type.children[i].type);
      }
      return name + ")";
    }
    default:
      return name;
  }
}

}  // namespace velmoran
