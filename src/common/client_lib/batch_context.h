// What the batches of one statement share while they are shown or gathered.
#pragma once

#include "common/client_lib/output_sink.h"
#include "common/client_lib/query_rows.h"
#include "common/data_type/schema_labels.h"

namespace velmoran {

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
  // Where tables go: each table is written with one call.
  OutputSink out;
};

}  // namespace velmoran
