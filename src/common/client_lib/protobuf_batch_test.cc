/*
 * Tests show_protobuf_batch on a string-backed sink. They check that the printed text equals
 * render_data_set's, that first_batch is cleared, that collect mode keeps the first header and
 * every row's texts while printing nothing, and that a generated answer prints the same table with
 * no budget.
 */
#include "common/client_lib/protobuf_batch.h"

#include <gtest/gtest.h>

#include "common/proto/data_set_table.h"
#include "common/proto/messages_decode.h"
#include "fake_server/batch_generator.h"

namespace velmoran {
namespace {

DataSetMsg one_column(std::string name, std::vector<ArrayMsg> rows) {
  DataSetMsg data_set;
  data_set.header = {std::move(name)};
  data_set.row = std::move(rows);
  return data_set;
}

ArrayMsg row_of(ValueMsg value) {
  ArrayMsg row;
  row.value.push_back(std::move(value));
  return row;
}

TEST(ShowProtobufBatch, PrintsTheTableAndClearsFirstBatch) {
  // An empty data set clears the flag too.
  for (const DataSetMsg& data_set :
       {one_column("a", {row_of(ValueMsg{}), row_of(ValueMsg{})}), DataSetMsg{}}) {
    std::string out;
    BatchContext context;
    context.out = OutputSink(out);
    EXPECT_EQ(show_protobuf_batch(data_set, context).value(), data_set.row.size());
    EXPECT_EQ(out, render_data_set(data_set, /*with_header=*/true));
    EXPECT_FALSE(context.first_batch);
    // Outside collect mode nothing is gathered.
    EXPECT_EQ(context.rows, QueryRows{});
  }
}

TEST(ShowProtobufBatch, CollectKeepsTheFirstHeaderAndEveryRow) {
  std::string out;
  BatchContext context;
  context.collect = true;
  context.out = OutputSink(out);
  EXPECT_EQ(show_protobuf_batch(one_column("a", {row_of(ValueMsg{})}), context).value(), 1u);
  // The header "b" is ignored because "a" was kept, and a row with no values gathers as an empty
  // row.
  EXPECT_EQ(show_protobuf_batch(one_column("b", {row_of(ValueMsg{}), ArrayMsg{}}), context).value(),
            2u);
  EXPECT_EQ(out, "");
  EXPECT_EQ(context.rows.header, std::vector<std::string>{"a"});
  EXPECT_EQ(context.rows.rows, (std::vector<std::vector<std::string>>{{"None"}, {"None"}, {}}));
}

// Within no budget the data set is laid out in two passes, its rows written as they come.
TEST(ShowProtobufBatch, ADecodedDataSetPrintsTheSameTableInBothLayouts) {
  const std::string answer =
      fake::generated_batch({fake::BatchEncoding::Protobuf, 300, {}, {}}, 0, 3, 7);
  // The generated answer is decoded first so that the test can pass its data set to
  // show_protobuf_batch.
  DecodeResult<ClientResponse> response = decode_client_response(answer);
  ASSERT_TRUE(response.ok());
  std::string out;
  BatchContext context;
  context.out = OutputSink(out);
  context.table_budget = 0;
  // The count of 300 matches the row count passed to generated_batch.
  EXPECT_EQ(show_protobuf_batch(*response->result, context).value(), 300u);
  EXPECT_EQ(out, render_data_set(*response->result, /*with_header=*/true));
}

}  // namespace
}  // namespace velmoran
