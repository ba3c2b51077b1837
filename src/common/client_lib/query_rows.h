// The texts of a statement's result, gathered only in collect mode.
#pragma once

#include <string>
#include <vector>

namespace velmoran {

struct QueryRows {
  std::vector<std::string> header;             // the column names
  std::vector<std::vector<std::string>> rows;  // one text per cell

  friend bool operator==(const QueryRows&, const QueryRows&) = default;
};

}  // namespace velmoran
