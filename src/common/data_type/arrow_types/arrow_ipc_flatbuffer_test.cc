// The verifier of the file's flatbuffers visits at most one table for every 4 of their bytes,
// as many as one whose tables are each referred to once can need: a schema of any width reads,
// and only a flatbuffer that refers to its tables again and again is refused, as that.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/data_type/arrow_types/arrow_ipc_file.h"
#include "support/arrow_file_builder_test_util.h"

namespace velmoran {
namespace {

using testing::arrow_test_file;
using testing::arrow_test_file_sharing_one_field;
using testing::TestArrowField;
using testing::TestArrowType;
using testing::TestRecordBatch;
using FieldNode = arrow_ipc::FieldNode;

TEST(ArrowIpcFlatbuffer, ASchemaOfAnyWidthReads) {
  // A field and its type are two tables, so that 50,001 of them take more visits than a fixed
  // limit of 100,000 would allow.
  constexpr std::size_t kColumns = 50001;
  std::vector<TestArrowField> fields;
  fields.reserve(kColumns);
  for (std::size_t i = 0; i < kColumns; ++i)
    fields.emplace_back(fmt::format("c{}", i), TestArrowType::Null);
  const TestRecordBatch row{
      1, std::vector<FieldNode>(kColumns, FieldNode(1, 1)), {}, std::nullopt, {}};
  const auto read = read_arrow_ipc_file(arrow_test_file(fields, {row}));
  ASSERT_TRUE(read.ok()) << read.error().text();
  ASSERT_EQ(read->columns.size(), kColumns);
  EXPECT_EQ(read->columns[kColumns - 1].name, "c50000");
  EXPECT_EQ(read->columns[kColumns - 1].array.length, 1u);
}

TEST(ArrowIpcFlatbuffer, AFooterThatRefersToOneFieldAgainAndAgainIsRefusedAsThat) {
  const TestArrowField field("n", TestArrowType::Int64);
  // Each entry takes 4 bytes and costs two visits, the field's and its type's: a few of them
  // fit the visits that the rest of the footer's bytes leave.
  const auto few = read_arrow_ipc_file(arrow_test_file_sharing_one_field(field, 10));
  ASSERT_TRUE(few.ok()) << few.error().text();
  EXPECT_EQ(few->columns.size(), 10u);
  const std::string many = arrow_test_file_sharing_one_field(field, 1000);
  const auto refused = read_arrow_ipc_file(many);
  ASSERT_FALSE(refused.ok());
  const std::size_t footer = many.size() - 8 - 10;  // the magic before, its length and magic after
  EXPECT_EQ(refused.error().text(),
            fmt::format("the footer refers to its tables more often than its {} bytes allow: "
                        "verifying it visits more than {} tables",
                        footer, footer / 4));
}

}  // namespace
}  // namespace velmoran
