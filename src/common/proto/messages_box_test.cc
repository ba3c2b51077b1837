/*
 * Checks that Box gives boxed payloads inside ValueMsg value semantics: a copy owns its own
 * payload, assignment copies rather than shares, self-assignment keeps the value, and a default
 * Box holds a default-built payload. It also checks object_variant_name for two tags and for
 * Unset.
 */
#include "common/proto/messages_box.h"

#include <gtest/gtest.h>

#include <utility>

#include "common/proto/messages_common.h"

namespace velmoran {
namespace {

ValueMsg array_of(std::int32_t element) {
  ArrayMsg array;
  array.value.push_back(ValueMsg{Object(std::in_place_index<ObjectTag::ValueI32>, element)});
  return ValueMsg{Object(std::in_place_index<ObjectTag::ValueArray>, std::move(array))};
}

TEST(BoxTest, CopiesArePrivate) {
  const ValueMsg original = array_of(1);
  ValueMsg copy = original;
  EXPECT_EQ(copy, original);
  // Replacing the copy's element must leave the original's element at 1, so the copy cannot share
  // the ArrayMsg cell.
  std::get<ObjectTag::ValueArray>(copy.object)->value[0] = array_of(2);
  EXPECT_NE(copy, original);
  EXPECT_EQ(std::get<ObjectTag::ValueI32>(
                std::get<ObjectTag::ValueArray>(original.object)->value[0].object),
            1);
}

TEST(BoxTest, AssignmentCopiesThePayload) {
  Box<VidMsg> target(VidMsg{1, "a"});
  const Box<VidMsg> source(VidMsg{2, "b"});
  target = source;
  target->label = "c";
  EXPECT_EQ(source->label, "b");
  EXPECT_EQ(target->id_int, 2u);
  target = target;
  EXPECT_EQ(target->label, "c");
}

TEST(BoxTest, DefaultHoldsADefaultPayload) {
  const Box<GraphMsg> box;
  EXPECT_EQ(*box, GraphMsg{});
  EXPECT_EQ(object_variant_name(ObjectTag::ValuePathWithProperty), "ValuePathWithProperty");
  EXPECT_EQ(object_variant_name(ObjectTag::ValueU32), "ValueU32");
  EXPECT_EQ(object_variant_name(ObjectTag::Unset), "");
}

}  // namespace
}  // namespace velmoran
