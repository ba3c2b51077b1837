// Merges of the catalog messages, by their field lists.
#include <array>
#include <cstddef>
#include <utility>
#include <variant>

#include "common/proto/messages_decode_internal.h"

namespace velmoran {

// Defines, for each catalog message, the merge_field that fills the message and the one that only
// checks a Checked of it, both by its field list.
VELMORAN_CATALOG_MESSAGES(VELMORAN_DEFINE_MERGE)

namespace {

// The payload of one oneof tag. ValueStr reads as protobuf bytes, so its text is not checked as
// UTF-8; every other payload reads by the type of its slot.
template <std::size_t Tag, typename Payload>
DecodeResult<void> merge_payload(ProtobufReader& reader, WireType type, int budget,
                                 Payload& payload) {
  if constexpr (Tag == ObjectTag::ValueStr) {
    return merge_bytes(reader, type, payload);
  } else {
    return merge_value(reader, type, budget, payload);
  }
}

template <std::size_t Tag>
DecodeResult<void> merge_variant(Object& object, ProtobufReader& reader, WireType type,
                                 int budget) {
  // The held variant has this tag, so it is merged into: a message payload such as ValueArray
  // gains the new fields, and a scalar is overwritten.
  if (object.index() == Tag) return merge_payload<Tag>(reader, type, budget, std::get<Tag>(object));
  // Another variant, or none, is held. A fresh payload is decoded and put in place only once it
  // decoded, so a failure leaves the held value as it was.
  std::variant_alternative_t<Tag, Object> payload{};
  TRY(merge_payload<Tag>(reader, type, budget, payload));
  object.template emplace<Tag>(std::move(payload));
  return {};
}

template <std::size_t Tag>
DecodeResult<void> merge_variant(Checked<Object>&, ProtobufReader& reader, WireType type,
                                 int budget) {
  // The check reads the payload into a Checked of its type and keeps nothing.
  Checked<std::variant_alternative_t<Tag, Object>> payload;
  return merge_payload<Tag>(reader, type, budget, payload);
}

template <typename Sink>
using VariantMerge = DecodeResult<void> (*)(Sink&, ProtobufReader&, WireType, int);

template <typename Sink, std::size_t... Index>
constexpr std::array<VariantMerge<Sink>, sizeof...(Index)> variant_merges(
    std::index_sequence<Index...>) {
  // One merge per tag: Index 0 to N-2 become tags 1 to N-1, since alternative 0 of Object is the
  // unset state, which no tag names.
  return {&merge_variant<Index + 1>...};
}

// Indexed by tag - 1.
template <typename Sink>
constexpr auto kVariantMerges =
    variant_merges<Sink>(std::make_index_sequence<std::variant_size_v<Object> - 1>());

}  // namespace

DecodeResult<void> merge_value_object(Object& object, ProtobufReader& reader, FieldKey key,
                                      int budget) {
  // The tag must be one the oneof declares, from 1 to variant_size - 1; tag 8, for example,
  // reaches merge_variant<8> through entry 7.
  return kVariantMerges<Object>[key.tag - 1](object, reader, key.wire_type, budget);
}

DecodeResult<void> merge_value_object(Checked<Object>& object, ProtobufReader& reader, FieldKey key,
                                      int budget) {
  return kVariantMerges<Checked<Object>>[key.tag - 1](object, reader, key.wire_type, budget);
}

}  // namespace velmoran
