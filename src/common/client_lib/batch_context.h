// What the batches of one statement share while they are shown or gathered, and the texts
// gathered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/client_lib/output_sink.h"
#include "common/data_type/schema_labels.h"
#include "common/error/error_code.h"
#include "common/text/result.h"
#include "common/text/text_table.h"

namespace velmoran {

// The texts of a statement's result, gathered only in collect mode.
struct QueryRows {
  std::vector<std::string> header;             // the column names
  std::vector<std::vector<std::string>> rows;  // one text per cell

  friend bool operator==(const QueryRows&, const QueryRows&) = default;
};

// The failure of a batch one of whose rows prints more than a row may hold: «row 3 of the
// batch prints more than 268435456 bytes, the most a row may hold».
ErrorCode row_text_overflow_error(const RowTextOverflow& overflow);

struct BatchContext {
  // Gather the texts into `rows` and print nothing on `out`.
  bool collect = false;
  // Set until the first MessagePack data set with rows or any protobuf data set is seen: the
  // first MessagePack data set with rows carries the statement's schema list as its last row.
  bool first_batch = true;
  // The labels of graph elements, learnt from the schema lists of this statement only.
  SchemaLabels labels;
  // Filled only in collect mode.
  QueryRows rows;
  // Where tables go.
  OutputSink out;
  // The table of the batch being printed and the buffer it is written through: both are
  // kept from batch to batch, so that their memory is neither given back nor faulted in
  // again each time.
  TextTable table;
  std::string output;
  // The bytes of cells the table holds at once, and one row more; a larger batch is laid
  // out twice.
  std::size_t table_budget = kTableHeldBudget;

  // What one row of a table may hold; only tests lower it.
  std::size_t row_text_bound = kRowTextBound;

  // Fills `table` by `fill(table)` and writes it on `out` in pieces of a bounded size
  // (TextTable::write_filled: `fill` fills the same rows each time it is called, and stops
  // once table.refused()). Gives the result of the fill, or row_text_overflow_error when a
  // row passes `row_text_bound`; nothing is written when the fill fails or is refused. A
  // failed write is kept by `out`, whose later pieces write nothing; the batch loop ends on it.
  // A table goes out as it is written, so a memory error met once pieces are out (a row of
  // several lines as it is written, the allocator failing in a second fill) ends the batch with
  // the start of its table printed: a line feed ends the row it cut, so that the line that
  // tells the failure begins a line of its own.
  template <typename Fill>
  auto show_table(Fill&& fill) -> Result<decltype(fill(table))> {
    const std::uint64_t written_before = out.written();
    try {
      auto written = table.write_filled(
          table_budget, row_text_bound, output,
          [this](std::string_view piece) { (void)out.write(piece); }, [&] { return fill(table); });
      if (!written.ok()) return fail(row_text_overflow_error(written.error()));
      return std::move(written).value();
    } catch (...) {
      (void)out.end_line_open_since(written_before);
      throw;
    }
  }
};

}  // namespace velmoran
