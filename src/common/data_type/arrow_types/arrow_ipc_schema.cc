/*
 * Turns a verified Arrow IPC schema table into a vector of ArrowField, refusing types and layouts
 * the reader does not handle. fields_from_schema checks byte order, weighs the whole copy with
 * copies_bytes against the account's room, then converts each top-level field through
 * convert_field. convert_field recurses into children up to kArrowNestingLimit and asks field_type
 * to map the type union onto an ArrowType through small per-type helpers. Every copied text and
 * reserved field vector is first taken from the ArrowMemoryAccount, and any refusal comes back as
 * a TextResult failure with a message.
 */
#include <fmt/format.h>

#include <string_view>

#include "common/data_type/arrow_types/arrow_ipc_file.h"
#include "common/data_type/arrow_types/arrow_ipc_internal.h"

namespace velmoran {
namespace {

namespace fb = arrow_ipc;

// The format's names of the type-union members that our schema does not list, by number.
std::string unlisted_type_name(std::uint8_t number) {
  // These numbers have no case in field_type; any other number is named by its value, so 200 gives
  // "type number 200".
  switch (number) {
    case 11:
      return "Interval";
    case 14:
      return "Union";
    case 15:
      return "FixedSizeBinary";
    case 17:
      return "Map";
    case 22:
      return "RunEndEncoded";
    case 25:
      return "ListView";
    case 26:
      return "LargeListView";
    default:
      return fmt::format("type number {}", number);
  }
}

ArrowTimeUnit time_unit(fb::TimeUnit unit) {
  switch (unit) {
    case fb::TimeUnit::Second:
      return ArrowTimeUnit::Second;
    case fb::TimeUnit::Millisecond:
      return ArrowTimeUnit::Millisecond;
    case fb::TimeUnit::Microsecond:
      return ArrowTimeUnit::Microsecond;
    case fb::TimeUnit::Nanosecond:
      return ArrowTimeUnit::Nanosecond;
  }
  // A unit value outside the four listed enumerators reaches here and is read as seconds.
  return ArrowTimeUnit::Second;
}

using TypeResult = TextResult<ArrowType>;

// Only the id is set; the unit, timezone, precision and other members keep ArrowType's defaults.
TypeResult simple(ArrowTypeId id) {
  ArrowType type;
  type.id = id;
  return type;
}

TypeResult unsupported(std::string name) {
  return TextFailure::failure("unsupported column type {}", name);
}

TypeResult int_type(const fb::Int& int_type) {
  const bool is_signed = int_type.is_signed();
  // Only these four widths are accepted, so a 24-bit Int fails with "Int of 24 bits".
  switch (int_type.bit_width()) {
    case 8:
      return simple(is_signed ? ArrowTypeId::Int8 : ArrowTypeId::UInt8);
    case 16:
      return simple(is_signed ? ArrowTypeId::Int16 : ArrowTypeId::UInt16);
    case 32:
      return simple(is_signed ? ArrowTypeId::Int32 : ArrowTypeId::UInt32);
    case 64:
      return simple(is_signed ? ArrowTypeId::Int64 : ArrowTypeId::UInt64);
    default:
      return unsupported(fmt::format("Int of {} bits", int_type.bit_width()));
  }
}

TypeResult float_type(const fb::FloatingPoint& float_type) {
  // Any precision other than Single or Double, which is the half-precision member, is refused as
  // Float16.
  switch (float_type.precision()) {
    case fb::Precision::Single:
      return simple(ArrowTypeId::Float32);
    case fb::Precision::Double:
      return simple(ArrowTypeId::Float64);
    default:
      return unsupported("Float16");
  }
}

TypeResult decimal_type(const fb::Decimal& decimal) {
  // Only 128-bit decimals are kept, so a 256-bit one fails as "Decimal256"; precision and scale
  // are copied unchecked.
  if (decimal.bit_width() != 128) {
    return unsupported(fmt::format("Decimal{}", decimal.bit_width()));
  }
  ArrowType type;
  type.id = ArrowTypeId::Decimal128;
  type.precision = decimal.precision();
  type.scale = decimal.scale();
  return type;
}

TypeResult time_type(const fb::Time& time) {
  ArrowType type;
  type.unit = time_unit(time.unit());
  // Time32 pairs 32 bits with seconds or milliseconds and Time64 pairs 64 bits with micro- or
  // nanoseconds; a 32-bit time in microseconds, for example, is refused.
  const bool seconds_or_millis =
      type.unit == ArrowTimeUnit::Second || type.unit == ArrowTimeUnit::Millisecond;
  if (time.bit_width() == 32 && seconds_or_millis) {
    type.id = ArrowTypeId::Time32;
  } else if (time.bit_width() == 64 && !seconds_or_millis) {
    type.id = ArrowTypeId::Time64;
  } else {
    return unsupported(fmt::format("Time of {} bits in that unit", time.bit_width()));
  }
  return type;
}

// What the copy of a text of the schema and room for `count` fields hold.
std::uint64_t text_bytes(const flatbuffers::String* text) {
  // The size counts one byte past the text's length for the copy's terminator. An absent text
  // costs nothing.
  return text == nullptr ? 0 : heap_block_bytes(text->size() + 1);
}
std::uint64_t fields_bytes(std::size_t count) {
  // Zero fields cost nothing, since reserving zero allocates no block.
  return count == 0 ? 0 : heap_block_bytes(count * sizeof(ArrowField));
}

// A text of the schema, taken from `account` before it is copied: the file's fields may all
// refer to one text of it, so its copies are bounded by the account, not by the file's size.
std::string charged_text(const flatbuffers::String* text, ArrowMemoryAccount& account) {
  if (text == nullptr) return {};
  account.take(text_bytes(text));
  return text->str();
}

// Room for `count` fields, taken from `account` before it is reserved.
void reserve_charged(std::vector<ArrowField>& fields, std::size_t count,
                     ArrowMemoryAccount& account) {
  account.take(fields_bytes(count));
  fields.reserve(count);
}

using FlatFields = flatbuffers::Vector<flatbuffers::Offset<fb::Field>>;

// What copying `fields` and the fields below them takes, as deep as a copy may go: weighed
// before anything is copied, so that a schema whose fields share its texts many times over
// is refused before it spends the account. Each reference is one of the verifier's tables.
std::uint64_t copies_bytes(const FlatFields* fields, std::size_t depth) {
  // Levels past the limit add nothing, because convert_field refuses them before copying. Weighing
  // starts at depth 1, the same as convert_field.
  if (fields == nullptr || depth > kArrowNestingLimit) return 0;
  std::uint64_t bytes = fields_bytes(fields->size());
  for (const fb::Field* field : *fields) {
    bytes += text_bytes(field->name());
    // A timestamp's timezone is the only text besides the name that convert_field copies.
    if (const fb::Timestamp* timestamp = field->type_as_Timestamp()) {
      bytes += text_bytes(timestamp->timezone());
    }
    bytes += copies_bytes(field->children(), depth + 1);
  }
  return bytes;
}

TypeResult timestamp_type(const fb::Timestamp& timestamp, ArrowMemoryAccount& account) {
  ArrowType type;
  type.id = ArrowTypeId::Timestamp;
  type.unit = time_unit(timestamp.unit());
  type.timezone = charged_text(timestamp.timezone(), account);
  return type;
}

TypeResult with_unit(ArrowTypeId id, fb::TimeUnit unit) {
  ArrowType type;
  type.id = id;
  type.unit = time_unit(unit);
  return type;
}

// The type of a field without its children.
TypeResult field_type(const fb::Field& field, ArrowMemoryAccount& account) {
  // The cases below dereference the type_as_ result without a null check, so a tag naming a type
  // whose table is absent must be refused here.
  if (field.type() == nullptr && field.type_type() != fb::Type::NONE) {
    return TextFailure::failure("a field names its type but holds none");
  }
  switch (field.type_type()) {
    case fb::Type::Null:
      return simple(ArrowTypeId::Null);
    case fb::Type::Int:
      return int_type(*field.type_as_Int());
    case fb::Type::FloatingPoint:
      return float_type(*field.type_as_FloatingPoint());
    case fb::Type::Binary:
      return simple(ArrowTypeId::Binary);
    case fb::Type::Utf8:
      return simple(ArrowTypeId::Utf8);
    case fb::Type::Bool:
      return simple(ArrowTypeId::Boolean);
    case fb::Type::Decimal:
      return decimal_type(*field.type_as_Decimal());
    case fb::Type::Date:
      // A millisecond date unit is Date64, which is refused; only day units map to Date32.
      if (field.type_as_Date()->unit() != fb::DateUnit::Day) return unsupported("Date64");
      return simple(ArrowTypeId::Date32);
    case fb::Type::Time:
      return time_type(*field.type_as_Time());
    case fb::Type::Timestamp:
      return timestamp_type(*field.type_as_Timestamp(), account);
    case fb::Type::List:
      return simple(ArrowTypeId::List);
    case fb::Type::Struct:
      return simple(ArrowTypeId::Struct);
    case fb::Type::FixedSizeList: {
      ArrowType type;
      type.id = ArrowTypeId::FixedSizeList;
      type.list_size = field.type_as_FixedSizeList()->list_size();
      // A zero size is accepted; only negative sizes are refused.
      if (type.list_size < 0) {
        return TextFailure::failure("a fixed-size list of {} items", type.list_size);
      }
      return type;
    }
    case fb::Type::Duration:
      return with_unit(ArrowTypeId::Duration, field.type_as_Duration()->unit());
    case fb::Type::LargeBinary:
      return simple(ArrowTypeId::LargeBinary);
    case fb::Type::LargeUtf8:
      return simple(ArrowTypeId::LargeUtf8);
    case fb::Type::LargeList:
      return simple(ArrowTypeId::LargeList);
    case fb::Type::BinaryView:
      return simple(ArrowTypeId::BinaryView);
    case fb::Type::Utf8View:
      return simple(ArrowTypeId::Utf8View);
    case fb::Type::NONE:
      return TextFailure::failure("a field without a type");
  }
  // Union values with no case above land here, so a Map field fails with "unsupported column type
  // Map".
  return unsupported(unlisted_type_name(static_cast<std::uint8_t>(field.type_type())));
}

std::size_t expected_children(ArrowTypeId id) {
  // Lists of any kind and fixed-size lists need exactly one child, and other types need none.
  // Structs may have any count and skip this check in convert_field.
  return is_arrow_list(id) || id == ArrowTypeId::FixedSizeList ? 1 : 0;
}

// Recursion is bounded by kArrowNestingLimit (and the verifier's own depth limit).
TextResult<ArrowField> convert_field(const fb::Field& field, std::size_t depth,
                                     ArrowMemoryAccount& account) {
  // Depth 1 is a top-level field, so a tree deeper than kArrowNestingLimit levels is refused.
  if (depth > kArrowNestingLimit) {
    return TextFailure::failure("types nest deeper than {} levels", kArrowNestingLimit);
  }
  ArrowField converted;
  // The name is copied before the dictionary check so that the failure message can name the
  // column.
  converted.name = charged_text(field.name(), account);
  if (field.dictionary() != nullptr) {
    return TextFailure::failure("column {} is dictionary-encoded, which is not supported",
                                converted.name);
  }
  TRY_ASSIGN(converted.type, field_type(field, account));
  const std::size_t child_count = field.children() == nullptr ? 0 : field.children()->size();
  const bool is_struct = converted.type.id == ArrowTypeId::Struct;
  // For example, a List field with two children fails with a message giving its type name and the
  // count 2.
  if (!is_struct && child_count != expected_children(converted.type.id)) {
    return TextFailure::failure("a field of type {} has {} children",
                                arrow_type_id_name(converted.type.id), child_count);
  }
  // Room is taken for every child before any child is converted, so a failing child still leaves
  // that charge taken.
  reserve_charged(converted.type.children, child_count, account);
  for (std::size_t i = 0; i < child_count; ++i) {
    TRY_ASSIGN(ArrowField child,
               convert_field(*field.children()->Get(static_cast<flatbuffers::uoffset_t>(i)),
                             depth + 1, account));
    converted.type.children.push_back(std::move(child));
  }
  return converted;
}

}  // namespace

TextResult<std::vector<ArrowField>> fields_from_schema(const fb::Schema& schema,
                                                       ArrowMemoryAccount& account) {
  // Only little-endian files are read; the buffers are not byte-swapped.
  if (schema.endianness() != fb::Endianness::Little) {
    return TextFailure::failure("the file is big-endian, which is not supported");
  }
  std::vector<ArrowField> fields;
  // A schema with no field vector yields an empty result and takes nothing from the account.
  if (schema.fields() == nullptr) return fields;
  // The whole tree is weighed at once, before the first copy, so a schema whose fields repeat one
  // large text many times is caught before any of it is spent.
  account.check_room(copies_bytes(schema.fields(), 1));
  reserve_charged(fields, schema.fields()->size(), account);
  for (const fb::Field* field : *schema.fields()) {
    // The first failing field ends the conversion with its failure, and the fields converted so
    // far are dropped.
    TRY_ASSIGN(ArrowField converted, convert_field(*field, 1, account));
    fields.push_back(std::move(converted));
  }
  return fields;
}

}  // namespace velmoran
