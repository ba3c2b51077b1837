#include "common/client_lib/protobuf_batch.h"

#include "common/proto/data_set_table.h"

namespace velmoran {

std::uint64_t show_protobuf_batch(const DataSetMsg& data_set, BatchContext& context) {
  context.first_batch = false;
  if (context.collect) {
    // The first batch's header names the columns; later headers are ignored.
    if (context.rows.header.empty()) context.rows.header = data_set.header;
    append_display_rows(data_set, context.rows.rows);
  } else {
    fill_data_set_table(data_set, /*with_header=*/true, context.table);
    context.print_table();
  }
  return data_set.row.size();
}

}  // namespace velmoran
