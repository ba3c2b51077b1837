/*
 * Tests the schema-row reader on rows built in memory. The helpers wrap typed values into Vector
 * columns. person_knows_row builds a valid two-schema row whose second primary-key entry the
 * caller picks, and single entries are replaced to provoke each failure. Failures are compared by
 * their ValueTypeError message.
 */
#include "common/data_type/msgpack/msgpack_schema_row.h"

#include <gtest/gtest.h>

#include <string>

namespace velmoran {
namespace {

Value vector_of(std::vector<Value> values) {
  return Value::make<ValueKind::Vector>(std::move(values));
}

// The fold expression pushes one value of kind K per argument, in order, giving a Vector column.
template <ValueKind K, typename... T>
Value column(T... entries) {
  std::vector<Value> values;
  (values.push_back(Value::make<K>(entries)), ...);
  return vector_of(std::move(values));
}

Value strings(std::vector<std::string> texts) {
  std::vector<Value> values;
  for (std::string& text : texts) values.push_back(Value::make<ValueKind::String>(std::move(text)));
  return vector_of(std::move(values));
}

Row row_of(std::vector<Value> values) {
  Row row;
  row.data = std::move(values);
  return row;
}

// [300, 7], [person, knows], [[0], whatever], [[name, age], [since]], [true, false], [0, 1000]
Row person_knows_row(Value second_pk_entry) {
  // The caller's entry goes to the edge schema's primary-key slot, which the reader never reads
  // for edges.
  std::vector<Value> pk;
  pk.push_back(column<ValueKind::UInt32>(std::uint32_t{0}));
  pk.push_back(std::move(second_pk_entry));
  std::vector<Value> properties;
  properties.push_back(strings({"name", "age"}));
  properties.push_back(strings({"since"}));
  std::vector<Value> data;
  data.push_back(column<ValueKind::UInt32>(std::uint32_t{300}, std::uint32_t{7}));
  data.push_back(strings({"person", "knows"}));
  data.push_back(vector_of(std::move(pk)));
  data.push_back(vector_of(std::move(properties)));
  data.push_back(column<ValueKind::Boolean>(true, false));
  data.push_back(column<ValueKind::UInt64>(std::uint64_t{0}, std::uint64_t{1000}));
  return row_of(std::move(data));
}

// An Int64 stands where an edge's primary-key entry sits. Reading still succeeds and that schema's
// pk_index_fields stays empty.
TEST(MsgpackSchemaRow, EdgeSchemasDoNotReadTheirPrimaryKeyEntry) {
  const Result<std::vector<ClientSchemaInfo>> schemas =
      client_schemas_from_data_set(person_knows_row(Value::make<ValueKind::Int64>(5)));
  ASSERT_TRUE(schemas.ok()) << error_code_to_string(schemas.error());
  const std::vector<ClientSchemaInfo> expected = {
      {300, SchemaKind::Vertex, "person", {0}, {"name", "age"}, 0},
      {7, SchemaKind::Edge, "knows", {}, {"since"}, 1000},
  };
  EXPECT_EQ(*schemas, expected);
}

// Gives "ok" on success. On failure it also checks that the error kind is ValueTypeError.
std::string failure_of(Row row) {
  const Result<std::vector<ClientSchemaInfo>> schemas =
      client_schemas_from_data_set(std::move(row));
  if (schemas.ok()) return "ok";
  EXPECT_EQ(schemas.error().kind(), ErrorKind::ValueTypeError);
  return schemas.error().message();
}

// Entries 0 and 3 are both wrong. Entry 0 is checked first, so the message names Int64(1).
TEST(MsgpackSchemaRow, WrongKindsNameTheFirstOffendingValue) {
  Row position_three = person_knows_row(Value{});
  position_three.data[3] = Value::make<ValueKind::Int64>(5);
  position_three.data[0] = Value::make<ValueKind::Int64>(1);
  EXPECT_EQ(failure_of(std::move(position_three)), "Not a vector: Int64(1)");

  // A Vector of UInt64 ids fails on its first element. Only the prefix is checked, so the exact
  // debug text of the value is not fixed here.
  Row uint64_id = person_knows_row(Value{});
  uint64_id.data[0] = column<ValueKind::UInt64>(std::uint64_t{300});
  EXPECT_EQ(failure_of(std::move(uint64_id)).rfind("Not an uint32: UInt64(", 0), 0u);

  // Without the sixth entry, the row-level check sees None where the epochs Vector belongs.
  Row five_values = person_knows_row(Value{});
  five_values.data.pop_back();
  EXPECT_EQ(failure_of(std::move(five_values)), "Not a vector: None");

  // The edge schema's id is read, then its flag is missing, so the failure names a boolean rather
  // than the name or epoch after it.
  Row short_flags = person_knows_row(Value{});
  short_flags.data[4] = column<ValueKind::Boolean>(true);
  EXPECT_EQ(failure_of(std::move(short_flags)), "Not a boolean: None");

  // The flags are now complete, so the missing second name is the first failure.
  Row short_names = person_knows_row(Value{});
  short_names.data[1] = strings({"person"});
  EXPECT_EQ(failure_of(std::move(short_names)), "Not a string: None");
}

// One edge schema with id 70000 keeps 70000 & 0xffff = 4464. Its empty primary-key column is never
// read.
TEST(MsgpackSchemaRow, IdsKeepTheirLowSixteenBitsAndAnEmptyFirstColumnGivesNoSchema) {
  std::vector<Value> data;
  data.push_back(column<ValueKind::UInt32>(std::uint32_t{70000}));
  data.push_back(strings({"big"}));
  data.push_back(vector_of({}));
  data.push_back(vector_of({}));
  data.push_back(column<ValueKind::Boolean>(false));
  data.push_back(column<ValueKind::UInt64>(std::uint64_t{0}));
  std::vector<Value> properties;
  properties.push_back(strings({}));
  // Entry 3 is replaced with a properties column holding one empty list, so the single schema has
  // no properties.
  data[3] = vector_of(std::move(properties));
  const Result<std::vector<ClientSchemaInfo>> schemas =
      client_schemas_from_data_set(row_of(std::move(data)));
  ASSERT_TRUE(schemas.ok()) << error_code_to_string(schemas.error());
  ASSERT_EQ(schemas->size(), 1u);
  EXPECT_EQ((*schemas)[0].schema_id, 4464);

  // With an empty first column the other Vectors, here of Int64, are never opened, so their wrong
  // element kind does not matter.
  std::vector<Value> empty_columns;
  empty_columns.push_back(vector_of({}));
  for (int i = 0; i < 5; ++i) empty_columns.push_back(column<ValueKind::Int64>(std::int64_t{1}));
  EXPECT_EQ(failure_of(row_of(std::move(empty_columns))), "ok");
}

}  // namespace
}  // namespace velmoran
