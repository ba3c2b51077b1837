/*
 * Shows a protobuf data set batch, either as a printed table or, in collect mode, as gathered
 * header and row texts. The bytes overload prints straight from the bytes where it can, and
 * otherwise decodes them and hands the result to the message overload.
 */
#include "common/client_lib/protobuf_batch.h"

#include <optional>
#include <string_view>
#include <utility>

#include "common/proto/data_set_bytes_table.h"
#include "common/proto/data_set_table.h"
#include "common/proto/messages_decode.h"

namespace velmoran {

Result<std::uint64_t> show_protobuf_batch(const DataSetMsg& data_set, BatchContext& context) {
  // Cleared even when the data set has no rows.
  context.first_batch = false;
  if (context.collect) {
    // The first batch's header names the columns; later headers are ignored.
    if (context.rows.header.empty()) context.rows.header = data_set.header;
    append_display_rows(data_set, context.rows.rows);
  } else {
    TRY(context.show_table([&](TextTable& table) {
      fill_data_set_table(data_set, /*with_header=*/true, table);
      return true;
    }));
  }
  // The count is of the data set's rows, whichever way they were shown.
  return data_set.row.size();
}

DecodeResult<Result<std::uint64_t>> show_protobuf_batch(const DataSetBytes& data_set,
                                                        BatchContext& context) {
  // Printing straight from the bytes is tried only when single() gives a view and the texts are
  // not gathered.
  const std::optional<std::string_view> bytes = data_set.single();
  if (!context.collect && bytes) {
    Result<std::optional<std::uint64_t>> rows = context.show_table(
        [&](TextTable& table) { return fill_table_from_data_set_msg_bytes(*bytes, table); });
    // A refused row is the inner failure: the bytes decoded, so it is not a decode failure.
    if (!rows.ok()) return Result<std::uint64_t>(fail(std::move(rows).error()));
    // An empty optional means the fill did not take these bytes; they are then decoded in full
    // below, and that overload clears first_batch itself.
    if (*rows) {
      context.first_batch = false;
      return **rows;
    }
  }
  TRY_ASSIGN(const DataSetMsg decoded, decode_data_set_bytes(data_set));
  return show_protobuf_batch(decoded, context);
}

}  // namespace velmoran
