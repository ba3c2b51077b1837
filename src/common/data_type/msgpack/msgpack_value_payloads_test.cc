/*
 * Checks that the MessagePack payload table has a reader at every kind index, and names the kind
 * of any empty slot.
 */
#include "common/data_type/msgpack/msgpack_value_payloads.h"

#include <gtest/gtest.h>

namespace velmoran {
namespace {

TEST(MsgpackValuePayloadsTest, EveryKindHasAReader) {
  const auto readers = msgpack_value_payload_readers();
  for (std::size_t i = 0; i < readers.size(); ++i) {
    EXPECT_NE(readers[i], nullptr) << value_kind_name(static_cast<ValueKind>(i));
  }
}

}  // namespace
}  // namespace velmoran
