/*
 * Feeds MessagePack batches to show_msgpack_batch through one BatchContext shared across calls, so
 * the tests can see what the first batch leaves for the later ones. Batches ties the context's
 * sink to a string, to compare the printed tables or find text in them. The tests cover taking off
 * the schema row, the error row exception, empty and undecodable batches, collect mode, and that
 * the decoded and direct-from-bytes layouts print the same table.
 */
#include "common/client_lib/msgpack_batch.h"

#include <gtest/gtest.h>

#include <string>

#include "support/bytes_test_util.h"
#include "support/person_data_set_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::hex_bytes;
using ::velmoran::testing::kPersonTable;
using ::velmoran::testing::person_data_set;
using ::velmoran::testing::person_schema_row_only;
using ::velmoran::testing::person_vertex_only;

// Column "error", one row holding the text "boom".
constexpr std::string_view kErrorRow = R"(
  92 91 a5 "error"                        # DataSet, columns ["error"]
    91 92 91 81 a6 "String" a4 "boom" 00  # one row: [String("boom")], count 0
)";

// The context writes into out; keeping both in one object lets each test clear out between batches
// and keep the context's state.
struct Batches {
  std::string out;
  BatchContext context;
  Batches() { context.out = OutputSink(out); }

  Result<std::uint64_t> show(std::string_view bytes) {
    return show_msgpack_batch(std::string(bytes), context);
  }
};

// The person data set has two rows, and one is left once the schema row is taken off.
TEST(MsgpackBatch, FirstBatchGivesUpItsSchemaRowAndLabelsTheRest) {
  Batches batches;
  const Result<std::uint64_t> rows = batches.show(person_data_set());
  ASSERT_TRUE(rows.ok()) << error_code_to_string(rows.error());
  EXPECT_EQ(*rows, 1u);
  EXPECT_EQ(batches.out, kPersonTable);
  EXPECT_FALSE(batches.context.first_batch);

  // a later batch keeps all its rows and uses the labels learnt from the first
  batches.out.clear();
  // This batch is not first, so its single row is printed rather than taken as a schema row.
  const Result<std::uint64_t> later = batches.show(person_vertex_only());
  ASSERT_TRUE(later.ok());
  EXPECT_EQ(*later, 1u);
  EXPECT_EQ(batches.out, kPersonTable);
}

// As a first batch, the vertex-only data set loses its only row as the schema row, and reading a
// vertex key as a schema list fails before anything is printed.
TEST(MsgpackBatch, OneRowFirstBatchIsAllSchemaRow) {
  Batches batches;
  const Result<std::uint64_t> rows = batches.show(person_vertex_only());
  ASSERT_FALSE(rows.ok());  // a vertex key is no schema row
  EXPECT_EQ(rows.error().kind(), ErrorKind::ValueTypeError);
  EXPECT_EQ(rows.error().message(), "Not a vector: VertexKey(VertexKey(10827779404105527353))");
  EXPECT_EQ(batches.out, "");

  Batches schema_only;
  const Result<std::uint64_t> none = schema_only.show(person_schema_row_only());
  ASSERT_TRUE(none.ok()) << error_code_to_string(none.error());
  EXPECT_EQ(*none, 0u);
  // With every row gone, the header is still printed but no vertex cell appears.
  EXPECT_NE(schema_only.out.find("| v |"), std::string::npos) << schema_only.out;
  EXPECT_EQ(schema_only.out.find("_oid"), std::string::npos);
}

TEST(MsgpackBatch, ErrorRowKeepsItsRowAndLaterBatchesKeepTheirs) {
  Batches batches;
  const Result<std::uint64_t> rows = batches.show(hex_bytes(kErrorRow));
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(*rows, 1u);
  EXPECT_NE(batches.out.find("| boom  |"), std::string::npos) << batches.out;
  EXPECT_FALSE(batches.context.first_batch);
  // The error row is not taken as a schema row, yet the first-batch flag is still cleared, so no
  // labels are ever learnt.
  EXPECT_TRUE(batches.context.labels.empty());

  batches.out.clear();
  ASSERT_TRUE(batches.show(person_vertex_only()).ok());
  // Without learnt labels, a later vertex prints with no label.
  EXPECT_NE(batches.out.find("label: None"), std::string::npos) << batches.out;
}

TEST(MsgpackBatch, BatchWithoutRowsLeavesTheFirstBatchFlag) {
  Batches batches;
  const Result<std::uint64_t> rows = batches.show(hex_bytes(R"(92 91 a1 "v" 90)"));
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(*rows, 0u);
  // A batch without rows leaves the flag set, so the next batch's schema row is still taken off
  // and its labels apply.
  EXPECT_TRUE(batches.context.first_batch);
  ASSERT_TRUE(batches.show(person_data_set()).ok());
  EXPECT_NE(batches.out.find("label: person"), std::string::npos);
}

TEST(MsgpackBatch, UndecodableBatchPrintsNothing) {
  Batches batches;
  const Result<std::uint64_t> rows = batches.show(hex_bytes(R"(92 91 a1 "v")"));
  ASSERT_FALSE(rows.ok());
  EXPECT_EQ(rows.error(), ErrorCode::DastrinError(
                              "Failed to deserialize DataSet, because unexpected end of input"));
  EXPECT_EQ(batches.out, "");
  // A decode failure happens before the flag is touched, so the next batch still counts as first.
  EXPECT_TRUE(batches.context.first_batch);
}

TEST(MsgpackBatch, CollectModeGathersLabelledTexts) {
  Batches batches;
  batches.context.collect = true;
  ASSERT_TRUE(batches.show(person_data_set()).ok());
  ASSERT_TRUE(batches.show(hex_bytes(kErrorRow)).ok());
  EXPECT_EQ(batches.out, "");
  // The header comes from the first batch only; the error row's cell text is appended under it
  // unchanged.
  const QueryRows expected{{"v"}, {{"_oid: 10827779404105527353, label: person"}, {"boom"}}};
  EXPECT_EQ(batches.context.rows, expected);
}

// Within no budget the decoded first batch and the later ones read from their bytes are laid
// out in two passes: the same tables.
TEST(MsgpackBatch, BothLayoutsPrintTheSameTable) {
  Batches batches;
  // A zero budget makes both layouts take the same two-pass path for every batch.
  batches.context.table_budget = 0;
  ASSERT_TRUE(batches.show(person_data_set()).ok());
  EXPECT_EQ(batches.out, kPersonTable);
  batches.out.clear();
  ASSERT_TRUE(batches.show(person_vertex_only()).ok());
  EXPECT_EQ(batches.out, kPersonTable);
}

}  // namespace
}  // namespace velmoran
