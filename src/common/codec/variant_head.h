// The head of an enumeration as every format's readers meet it: which variant, and whether its
// payload follows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmoran {

enum class VariantForm : std::uint8_t {
  Entry,  // a one-entry map or one-member object: the payload follows
  Bare,   // the identifier alone: nothing follows
};

struct VariantHead {
  std::size_t index = 0;
  VariantForm form = VariantForm::Bare;
};

}  // namespace velmoran
