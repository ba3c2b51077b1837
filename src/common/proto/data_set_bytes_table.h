// A protobuf result table straight from the bytes of its DataSetMsg, without the tree of
// values of the whole data set.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/text/text_table.h"

namespace velmoran {

// The DataSetMsg `bytes` (the `result` field of one answer) read into `table`, emptied first,
// as fill_data_set_table(decoded, /*with_header=*/true, table) would fill it: the header
// first, then rows of scalar and unset values, read in place, and of other values decoded one
// by one. For any other bytes (unknown or misplaced fields, wrong wire types, malformed ones)
// it gives nothing and leaves `table` to be filled again, so that the full decode shows the
// result or its failure; it never takes what the full decode refuses. Gives the number of
// rows.
std::optional<std::uint64_t> fill_table_from_data_set_msg_bytes(std::string_view bytes,
                                                                TextTable& table);

}  // namespace velmoran
