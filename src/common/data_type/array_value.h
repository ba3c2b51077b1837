// The numeric arrays (32-bit floats, 32-bit and 64-bit integers) and the text array.
#pragma once

#include <string>
#include <vector>

namespace velmoran {

template <typename T>
struct ArrayValue {
  std::vector<T> vals;
  friend bool operator==(const ArrayValue&, const ArrayValue&) = default;
};

struct StringArrayValue {
  std::vector<std::string> values;
  friend bool operator==(const StringArrayValue&, const StringArrayValue&) = default;
};

}  // namespace velmoran
