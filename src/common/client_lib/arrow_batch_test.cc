/*
 * Drives show_arrow_batch over Arrow fixtures through Batches, whose context writes into a string
 * and lives across calls, so labels carry from batch to batch. The cases check labels merged, kept
 * or replaced by later client information, failures that print nothing and leave labels alone, and
 * collect mode taking columns by position and replacing earlier batches. They also cover empty
 * batches, the same table from a zero table_budget as from the default, and conversion errors
 * under every budget and mode.
 */
#include "common/client_lib/arrow_batch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/arrow_fixture_test_util.h"
#include "support/bytes_test_util.h"

namespace velmoran {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using velmoran::testing::arrow_fixture;
using velmoran::testing::hex_bytes;
using velmoran::testing::scalar_fixture_hints;

// The hints of graph_keys.arrow: a vertex key, then an edge key.
std::string graph_hints() { return hex_bytes(R"(92 a9 "vertexkey" a7 "edgekey")"); }

// ClientInfo {schemas: [vertex schema 0 "person", edge schema 0 "knows"]}, epochs 0.
std::string person_knows() {
  return hex_bytes(R"(91 92
      96 00 a6 "Vertex" a6 "person" 90 90 00
      96 00 a4 "Edge" a5 "knows" 90 90 00)");
}

// ClientInfo {schemas: [vertex schema 0 "city"]}.
std::string city() { return hex_bytes(R"(91 91 96 00 a6 "Vertex" a4 "city" 90 90 00)"); }

struct Batches {
  std::string out;
  BatchContext context;
  // Every table printed lands in `out`; the context, and so its labels, stays for all show calls
  // on one Batches.
  Batches() { context.out = OutputSink(out); }

  Result<std::uint64_t> show(std::string_view fixture, std::string meta, std::string_view info) {
    return show_arrow_batch(arrow_fixture(fixture), std::move(meta), info, context);
  }
};

TEST(ArrowBatch, PrintsTheTableWithLabelsFromTheClientInformation) {
  Batches batches;
  const Result<std::uint64_t> rows =
      batches.show("graph_keys.arrow", graph_hints(), person_knows());
  ASSERT_TRUE(rows.ok()) << error_code_to_string(rows.error());
  EXPECT_EQ(*rows, 1u);
  EXPECT_THAT(batches.out, HasSubstr("| _oid: 5, label: person | src: [_oid: 5, label: person], "
                                     "dest: [_oid: 7, label: person], label: knows, _ts: 3 |"));
  // Two labels: the vertex schema person and the edge schema knows from person_knows.
  EXPECT_EQ(batches.context.labels.size(), 2u);
  // Printing mode gathers no texts, so the header stays empty.
  EXPECT_TRUE(batches.context.rows.header.empty());
}

TEST(ArrowBatch, LaterBatchesKeepOrReplaceTheLabels) {
  Batches batches;
  ASSERT_TRUE(batches.show("graph_keys.arrow", graph_hints(), person_knows()).ok());
  batches.out.clear();
  // Empty client information adds nothing, so the person label learnt from the first batch still
  // prints.
  ASSERT_TRUE(batches.show("graph_keys.arrow", graph_hints(), "").ok());
  EXPECT_THAT(batches.out, HasSubstr("label: person"));
  batches.out.clear();
  // city gives vertex schema 0 a new name; the edge schema knows, absent from it, is kept, as the
  // next two checks show.
  ASSERT_TRUE(batches.show("graph_keys.arrow", graph_hints(), city()).ok());
  EXPECT_THAT(batches.out, HasSubstr("_oid: 5, label: city"));
  EXPECT_THAT(batches.out, HasSubstr("label: knows"));
}

TEST(ArrowBatch, AnUnreadableFilePrintsNothingAndKeepsTheLabels) {
  Batches batches;
  ASSERT_TRUE(batches.show("graph_keys.arrow", graph_hints(), person_knows()).ok());
  batches.out.clear();
  // The string is not an Arrow file, so reading fails before the city schemas would be added.
  const Result<std::uint64_t> rows =
      show_arrow_batch("no file", graph_hints(), city(), batches.context);
  ASSERT_FALSE(rows.ok());
  EXPECT_THAT(error_code_to_string(rows.error()),
              HasSubstr("Failed to deserialize PlDataset, because"));
  EXPECT_EQ(batches.out, "");
  // Schema 0 still names person, since labels change only after a file has been read.
  EXPECT_EQ(batches.context.labels.find(0, true)->schema_name, "person");
}

TEST(ArrowBatch, ClientInformationThatDoesNotDecodeAddsNoLabels) {
  Batches batches;
  // The byte c1 does not decode, so no schema is added and labels print as None.
  ASSERT_TRUE(batches.show("graph_keys.arrow", graph_hints(), hex_bytes("c1")).ok());
  EXPECT_TRUE(batches.context.labels.empty());
  EXPECT_THAT(batches.out, HasSubstr("label: None"));
}

TEST(ArrowBatch, CollectsTextsColumnByColumnAndReplacesEarlierBatches) {
  Batches batches;
  batches.context.collect = true;
  ASSERT_TRUE(batches.show("graph_keys.arrow", graph_hints(), person_knows()).ok());
  // This batch's three rows replace the first batch's texts rather than adding to them; null cells
  // gather as null and lists in brackets.
  const Result<std::uint64_t> rows = batches.show("two_batches.arrow", {}, "");
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(*rows, 3u);
  EXPECT_EQ(batches.out, "");
  EXPECT_THAT(batches.context.rows.header, ElementsAre("id", "name", "tags"));
  EXPECT_THAT(batches.context.rows.rows,
              ElementsAre(ElementsAre("1", "a", "[1]"), ElementsAre("2", "null", "null"),
                          ElementsAre("3", "c", "[2, 3]")));
}

// Both modes take each column by its position in the frame, whatever its name.
TEST(ArrowBatch, BothModesTakeEachColumnByItsPosition) {
  struct Case {
    const char* fixture;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::string printed;
  };
  // Both columns are named a, so only their positions tell them apart in the header and in each
  // row.
  const std::vector<Case> cases = {
      // two columns named "a": Int64 1, 2 and Utf8 "x", "y"
      {"duplicate_names.arrow",
       {"a", "a"},
       {{"1", "x"}, {"2", "y"}},
       "+---+---+\n| a | a |\n+===+===+\n| 1 | x |\n+---+---+\n| 2 | y |\n+---+---+\n"},
  };
  for (const Case& c : cases) {
    Batches printing;
    ASSERT_TRUE(printing.show(c.fixture, {}, "").ok()) << c.fixture;
    EXPECT_EQ(printing.out, c.printed) << c.fixture;
    Batches collecting;
    collecting.context.collect = true;
    ASSERT_TRUE(collecting.show(c.fixture, {}, "").ok()) << c.fixture;
    EXPECT_EQ(collecting.context.rows.header, c.header) << c.fixture;
    EXPECT_EQ(collecting.context.rows.rows, c.rows) << c.fixture;
  }
}

TEST(ArrowBatch, ABatchWithoutRowsPrintsItsHeaderOrCollectsNoRows) {
  Batches printing;
  ASSERT_TRUE(printing.show("no_rows.arrow", {}, "").ok());
  // Without rows the printed table is its header between borders, and the count is 0.
  EXPECT_EQ(printing.out, "+----+------+\n| id | name |\n+====+======+\n+----+------+\n");
  Batches collecting;
  collecting.context.collect = true;
  const Result<std::uint64_t> rows = collecting.show("no_rows.arrow", {}, "");
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(*rows, 0u);
  EXPECT_THAT(collecting.context.rows.header, ElementsAre("id", "name"));
  EXPECT_TRUE(collecting.context.rows.rows.empty());
}

// Within no budget a batch is laid out in two passes, its rows converted again and written
// as they come: the table is the one the whole batch prints, byte for byte.
TEST(ArrowBatch, BothLayoutsPrintTheSameTable) {
  struct Case {
    const char* fixture;
    std::string meta;
    std::string info;
  };
  const std::vector<Case> cases = {
      {"graph_keys.arrow", graph_hints(), person_knows()},
      {"two_batches.arrow", {}, ""},
      {"scalars_plain.arrow", scalar_fixture_hints(), ""},
      {"scalars_lz4.arrow", scalar_fixture_hints(), ""},
      {"structs.arrow",
       hex_bytes(R"(96 a7 "edgekey" a6 "vertex" a4 "edge" a4 "path" b0 "pathwithproperty"
                    81 aa "bigdecimal" 92 26 02)"),
       ""},
      {"no_rows.arrow", {}, ""},
  };
  for (const Case& c : cases) {
    Batches whole;
    Batches two_passes;
    // A budget of 0 holds no cells, so the batch is laid out in two passes and its rows are
    // converted again while they are written.
    two_passes.context.table_budget = 0;
    const Result<std::uint64_t> rows = whole.show(c.fixture, c.meta, c.info);
    ASSERT_TRUE(rows.ok()) << c.fixture << ": " << error_code_to_string(rows.error());
    ASSERT_TRUE(two_passes.show(c.fixture, c.meta, c.info).ok()) << c.fixture;
    EXPECT_EQ(two_passes.out, whole.out) << c.fixture;
  }
}

// Nothing of the batch is printed, however it is laid out: the column that fails for its type
// is found before any row, the element that fails after the first rows were measured.
TEST(ArrowBatch, AColumnThatDoesNotConvertEndsTheBatchInEitherMode) {
  struct Case {
    const char* fixture;
    std::string meta;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"unconverted.arrow", {}, "VALUE_TYPE_ERROR: Not support pl type Int8."},
      // the fifth column, UInt64, under the hint int64: its first element fails
      {"scalars_plain.arrow", hex_bytes(R"(95 a5 "empty" a5 "empty" a5 "empty" a5 "empty"
                                           a5 "int64")"),
       "VALUE_TYPE_ERROR: Not support value type Int64 for pl type UInt64."},
  };
  for (const Case& c : cases) {
    // Each case runs under the default held budget and under 0, which forces the two-pass layout,
    // in both printing and collect mode.
    for (const std::size_t budget : {kTableHeldBudget, std::size_t{0}}) {
      for (const bool collect : {false, true}) {
        Batches batches;
        batches.context.collect = collect;
        batches.context.table_budget = budget;
        const Result<std::uint64_t> rows = batches.show(c.fixture, c.meta, "");
        ASSERT_FALSE(rows.ok()) << c.fixture;
        EXPECT_EQ(error_code_to_string(rows.error()), c.expected);
        // A failed batch neither prints nor gathers anything, whatever the mode or budget.
        EXPECT_EQ(batches.out, "");
        EXPECT_TRUE(batches.context.rows.rows.empty());
      }
    }
  }
}

}  // namespace
}  // namespace velmoran
