#include "common/client_lib/msgpack_batch.h"

#include <gtest/gtest.h>

#include <string>

#include "support/bytes_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::hex_bytes;

// Column "v", one vertex key of type 300, then the schema row naming schema 300 "person".
constexpr const char* kPersonBatch =
    "92 91 a1 76 92 92 91 81 a9 56 65 72 74 65 78 4b 65 79 cf 96 44 00 00 00 00 30 39 00 92 96 "
    "81 a6 56 65 63 74 6f 72 91 81 a6 55 49 6e 74 33 32 cd 01 2c 81 a6 56 65 63 74 6f 72 91 81 "
    "a6 53 74 72 69 6e 67 a6 70 65 72 73 6f 6e 81 a6 56 65 63 74 6f 72 91 81 a6 56 65 63 74 6f "
    "72 91 81 a6 55 49 6e 74 33 32 00 81 a6 56 65 63 74 6f 72 91 81 a6 56 65 63 74 6f 72 91 81 "
    "a6 53 74 72 69 6e 67 a4 6e 61 6d 65 81 a6 56 65 63 74 6f 72 91 81 a7 42 6f 6f 6c 65 61 6e "
    "c3 81 a6 56 65 63 74 6f 72 91 81 a6 55 49 6e 74 36 34 00 00";

// Column "v", the same vertex key in one row.
constexpr const char* kOneVertexRow =
    "92 91 a1 76 91 92 91 81 a9 56 65 72 74 65 78 4b 65 79 cf 96 44 00 00 00 00 30 39 00";

// Column "error", one row holding the text "boom".
constexpr const char* kErrorRow =
    "92 91 a5 65 72 72 6f 72 91 92 91 81 a6 53 74 72 69 6e 67 a4 62 6f 6f 6d 00";

struct Batches {
  std::string out;
  BatchContext context;
  Batches() { context.out = OutputSink(out); }

  Result<std::uint64_t> show(std::string_view hex) {
    return show_msgpack_batch(hex_bytes(hex), context);
  }
};

constexpr const char* kPersonTable =
    "+-------------------------------------------+\n"
    "| v                                         |\n"
    "+===========================================+\n"
    "| _oid: 10827779404105527353, label: person |\n"
    "+-------------------------------------------+\n";

TEST(MsgpackBatch, FirstBatchGivesUpItsSchemaRowAndLabelsTheRest) {
  Batches batches;
  const Result<std::uint64_t> rows = batches.show(kPersonBatch);
  ASSERT_TRUE(rows.ok()) << error_code_to_string(rows.error());
  EXPECT_EQ(*rows, 1u);
  EXPECT_EQ(batches.out, kPersonTable);
  EXPECT_FALSE(batches.context.first_batch);

  // a later batch keeps all its rows and uses the labels learnt from the first
  batches.out.clear();
  const Result<std::uint64_t> later = batches.show(kOneVertexRow);
  ASSERT_TRUE(later.ok());
  EXPECT_EQ(*later, 1u);
  EXPECT_EQ(batches.out, kPersonTable);
}

TEST(MsgpackBatch, OneRowFirstBatchIsAllSchemaRow) {
  Batches batches;
  const Result<std::uint64_t> rows = batches.show(kOneVertexRow);
  ASSERT_FALSE(rows.ok());  // a vertex key is no schema row
  EXPECT_EQ(rows.error().kind(), ErrorKind::ValueTypeError);
  EXPECT_EQ(rows.error().message(), "Not a vector: VertexKey(VertexKey(10827779404105527353))");
  EXPECT_EQ(batches.out, "");

  Batches schema_only;
  // column "v" and only the schema row of kPersonBatch
  std::string hex = kPersonBatch;
  const std::size_t schema_row = hex.find("92 96");
  hex = "92 91 a1 76 91 " + hex.substr(schema_row);
  const Result<std::uint64_t> none = schema_only.show(hex);
  ASSERT_TRUE(none.ok()) << error_code_to_string(none.error());
  EXPECT_EQ(*none, 0u);
  EXPECT_NE(schema_only.out.find("| v |"), std::string::npos) << schema_only.out;
  EXPECT_EQ(schema_only.out.find("_oid"), std::string::npos);
}

TEST(MsgpackBatch, ErrorRowKeepsItsRowAndLaterBatchesKeepTheirs) {
  Batches batches;
  const Result<std::uint64_t> rows = batches.show(kErrorRow);
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(*rows, 1u);
  EXPECT_NE(batches.out.find("| boom  |"), std::string::npos) << batches.out;
  EXPECT_FALSE(batches.context.first_batch);
  EXPECT_TRUE(batches.context.labels.empty());

  batches.out.clear();
  ASSERT_TRUE(batches.show(kOneVertexRow).ok());
  EXPECT_NE(batches.out.find("label: None"), std::string::npos) << batches.out;
}

TEST(MsgpackBatch, BatchWithoutRowsLeavesTheFirstBatchFlag) {
  Batches batches;
  const Result<std::uint64_t> rows = batches.show("92 91 a1 76 90");
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(*rows, 0u);
  EXPECT_TRUE(batches.context.first_batch);
  ASSERT_TRUE(batches.show(kPersonBatch).ok());
  EXPECT_NE(batches.out.find("label: person"), std::string::npos);
}

TEST(MsgpackBatch, UndecodableBatchPrintsNothing) {
  Batches batches;
  const Result<std::uint64_t> rows = batches.show("92 91 a1 76");
  ASSERT_FALSE(rows.ok());
  EXPECT_EQ(rows.error(), ErrorCode::DastrinError(
                              "Failed to deserialize DataSet, because unexpected end of input"));
  EXPECT_EQ(batches.out, "");
  EXPECT_TRUE(batches.context.first_batch);
}

TEST(MsgpackBatch, CollectModeGathersLabelledTexts) {
  Batches batches;
  batches.context.collect = true;
  ASSERT_TRUE(batches.show(kPersonBatch).ok());
  ASSERT_TRUE(batches.show(kErrorRow).ok());
  EXPECT_EQ(batches.out, "");
  const QueryRows expected{{"v"}, {{"_oid: 10827779404105527353, label: person"}, {"boom"}}};
  EXPECT_EQ(batches.context.rows, expected);
}

}  // namespace
}  // namespace velmoran
