/*
 * Checks the compile-time field lists of the catalog messages. rows walks a message's list with
 * for_each_catalog_field and prints one text line per field from its tag, name, presence and held
 * type. The first test compares those lines with the declarations, the second checks how
 * match_catalog_field turns a key into a zero-based position, and the third checks the tag range
 * of ValueMsg's oneof.
 */
#include "common/proto/catalog_fields.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmoran {
namespace {

// Only the branch whose condition holds for T is compiled; the rest are discarded at compile time,
// so each known type gets exactly the one return that names it.
template <typename T>
std::string value_words() {
  if constexpr (std::is_same_v<T, std::uint32_t>) return "unsigned 32-bit integer";
  if constexpr (std::is_same_v<T, std::int32_t>) return "signed 32-bit integer";
  if constexpr (std::is_same_v<T, std::uint64_t>) return "unsigned 64-bit integer";
  if constexpr (std::is_same_v<T, std::int64_t>) return "signed 64-bit integer";
  if constexpr (std::is_same_v<T, bool>) return "boolean";
  if constexpr (std::is_same_v<T, std::string>) return "text";
  if constexpr (std::is_same_v<T, Object>) return "Object";
  // A list names its element by that element's catalog name rather than by calling value_words
  // again, which is why the rows read "list of ValueMsg" or "list of PropertyMsg".
  if constexpr (catalog_detail::kIsVector<T>) {
    return fmt::format("list of {}", CatalogFields<typename T::value_type>::name);
  }
  // Any other catalog message is named by its own CatalogFields name, as in "optional VidMsg".
  if constexpr (CatalogMessage<T>) return std::string(CatalogFields<T>::name);
}

// One line per field: «tag name [optional] what it holds». A row's kind and presence follow
// from its member's type; this holds the type.
template <CatalogMessage M>
std::vector<std::string> rows() {
  std::vector<std::string> out;
  for_each_catalog_field<M>([&out](const auto& field) {
    using Type = typename std::remove_cvref_t<decltype(field)>::Type;
    using Held = typename catalog_detail::Unwrapped<Type>::Type;
    const bool optional = field.presence == Presence::Optional;
    // The optional word sits between the name and the held type: tag 13, name v_index_type,
    // optional presence and text give "13 v_index_type optional text".
    out.push_back(fmt::format("{} {} {}{}", field.tag, field.name, optional ? "optional " : "",
                              value_words<Held>()));
  });
  return out;
}

using Rows = std::vector<std::string>;

// The declarations of the catalog messages, field by field in declaration order (the array
// positions and integer keys count these lines from 0); "optional" marks what a map may
// leave out.
TEST(CatalogFields, ListsFollowTheDeclarations) {
  // The oneof is a single field with tag 1 that holds an Object, and it is optional, so a map may
  // leave it out.
  EXPECT_EQ(rows<ValueMsg>(), (Rows{"1 object optional Object"}));
  EXPECT_EQ(rows<ArrayMsg>(), (Rows{"1 value list of ValueMsg"}));
  EXPECT_EQ(rows<VidMsg>(), (Rows{"1 id_int unsigned 64-bit integer", "2 label text"}));
  // Tags need not follow positions: EidMsg goes from tag 3 to tag 5, so ts has tag 5 but position
  // 3, the value match_catalog_field returns for it below.
  EXPECT_EQ(rows<EidMsg>(), (Rows{"1 src_vid optional VidMsg", "2 dst_vid optional VidMsg",
                                  "3 label text", "5 ts signed 64-bit integer"}));
  EXPECT_EQ(rows<VertexMsg>(), (Rows{"1 vid optional VidMsg", "2 properties list of ValueMsg"}));
  EXPECT_EQ(rows<EdgeMsg>(), (Rows{"1 eid optional EidMsg", "2 properties list of ValueMsg"}));
  EXPECT_EQ(rows<SubPathMsg>(), (Rows{"1 eid optional EidMsg", "2 dst_vid optional VidMsg"}));
  EXPECT_EQ(rows<PathMsg>(), (Rows{"1 src_vid optional VidMsg", "2 sub_paths list of SubPathMsg"}));
  EXPECT_EQ(rows<PathWithProMsg>(),
            (Rows{"1 path optional PathMsg", "2 properties list of ValueMsg"}));
  EXPECT_EQ(rows<GraphMsg>(), (Rows{
                                  "1 graph_id unsigned 32-bit integer",
                                  "2 graph_name text",
                                  "3 charset_name text",
                                  "4 collate_name text",
                                  "5 comment text",
                                  "6 create_time unsigned 64-bit integer",
                                  "7 partition_number unsigned 32-bit integer",
                                  "8 replica_number unsigned 32-bit integer",
                                  "9 status text",
                                  "10 version signed 32-bit integer",
                              }));
  // Fourteen fields, so 14 is what the key test expects for a key that names none of them.
  EXPECT_EQ(rows<PropertyMsg>(), (Rows{
                                     "1 property_id unsigned 32-bit integer",
                                     "2 property_name text",
                                     "3 property_type text",
                                     "4 type_length unsigned 32-bit integer",
                                     "5 nullable boolean",
                                     "6 primary_key boolean",
                                     "7 default_value optional ValueMsg",
                                     "8 index_num signed 32-bit integer",
                                     "9 order signed 32-bit integer",
                                     "10 comment text",
                                     "11 is_unique boolean",
                                     "12 is_full_text boolean",
                                     "13 v_index_type optional text",
                                     "14 is_oid boolean",
                                 }));
  EXPECT_EQ(rows<IndexPropertyMsg>(), (Rows{
                                          "1 property_id unsigned 32-bit integer",
                                          "2 property_name text",
                                          "3 property_path optional text",
                                          "4 unique boolean",
                                      }));
  EXPECT_EQ(rows<VertexSchemaMsg>(), (Rows{
                                         "1 composited_gid unsigned 32-bit integer",
                                         "2 vertex_type_id unsigned 32-bit integer",
                                         "3 vertex_type_name text",
                                         "4 schema_version signed 32-bit integer",
                                         "5 data_version signed 32-bit integer",
                                         "6 status text",
                                         "7 key_type text",
                                         "8 key_length unsigned 32-bit integer",
                                         "9 properties list of PropertyMsg",
                                         "10 partition_schema optional PartitionSchemaMsg",
                                         "11 temporal boolean",
                                         "12 comment text",
                                         "13 indexes list of IndexSchemaMsg",
                                     }));
  EXPECT_EQ(rows<EdgeSchemaMsg>(), (Rows{
                                       "1 composited_gid unsigned 32-bit integer",
                                       "2 edge_type_id unsigned 32-bit integer",
                                       "3 edge_type_name text",
                                       "4 schema_version signed 32-bit integer",
                                       "5 data_version signed 32-bit integer",
                                       "6 status text",
                                       "7 properties list of PropertyMsg",
                                       "8 vertex_type_pair list of VertexTypePairMsg",
                                       "9 partition_schema optional PartitionSchemaMsg",
                                       "10 temporal boolean",
                                       "11 comment text",
                                       "12 indexes list of IndexSchemaMsg",
                                       "13 temporal_unit optional text",
                                       "14 temporal_epoch optional unsigned 64-bit integer",
                                   }));
  // Twelve fields, so a key that matches none of them yields 12.
  EXPECT_EQ(rows<IndexSchemaMsg>(), (Rows{
                                        "1 index_id unsigned 32-bit integer",
                                        "2 index_name text",
                                        "3 index_type text",
                                        "4 composited_gid unsigned 32-bit integer",
                                        "5 properties list of IndexPropertyMsg",
                                        "6 status text",
                                        "7 type_id unsigned 32-bit integer",
                                        "8 unique boolean",
                                        "9 version signed 32-bit integer",
                                        "10 is_fulltext boolean",
                                        "11 v_index_type optional text",
                                        "12 is_primary_key boolean",
                                    }));
  EXPECT_EQ(rows<VertexTypePairMsg>(), (Rows{
                                           "1 from_id unsigned 32-bit integer",
                                           "2 to_id unsigned 32-bit integer",
                                           "3 status text",
                                           "4 from_name optional text",
                                           "5 to_name optional text",
                                       }));
  EXPECT_EQ(rows<PartitionSchemaMsg>(), (Rows{"1 method text", "2 column text"}));
}

// A key that matches no field yields the field count, one past the last position. Matching is
// exact in case, so "Order" misses PropertyMsg's order and yields 14.
TEST(CatalogFields, KeysMatchTheirPositionsAndTheFieldCountNamesNoField) {
  // Position 3, not tag 5.
  EXPECT_EQ(match_catalog_field<EidMsg>("ts"), 3u);
  EXPECT_EQ(match_catalog_field<IndexSchemaMsg>("index_id"), 0u);
  EXPECT_EQ(match_catalog_field<IndexSchemaMsg>("is_primary_key"), 11u);
  // IndexSchemaMsg has no comment field, so the result is its count of 12.
  EXPECT_EQ(match_catalog_field<IndexSchemaMsg>("comment"), 12u);
  EXPECT_EQ(match_catalog_field<PropertyMsg>("Order"), 14u);
  // The oneof is found by its field name, not by the name of one of its variants.
  EXPECT_EQ(match_catalog_field<ValueMsg>("object"), 0u);
}

TEST(CatalogFields, TheOneofSpansTheTagsOfItsVariants) {
  // The oneof is the first and only entry of ValueMsg's field tuple. Its tags run from 1 through
  // 20, both ends included, so the values just outside, 0 and 21, must be refused.
  const auto& object = std::get<0>(CatalogFields<ValueMsg>::fields);
  EXPECT_FALSE(object.has_tag(0));
  EXPECT_TRUE(object.has_tag(1));
  EXPECT_TRUE(object.has_tag(20));
  EXPECT_FALSE(object.has_tag(21));
}

}  // namespace
}  // namespace velmoran
