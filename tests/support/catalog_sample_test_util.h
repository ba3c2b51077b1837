// Samples of the catalog messages for the readers' tests: every field set, numbers by their
// position (negative for the signed kinds), texts by their field's name, optional fields
// set and lists of one element down to a depth, the oneof as ValueI32 -7.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "common/proto/catalog_fields.h"

namespace velmoran::testing {

// How a refusal of an unknown `Object` variant lists the ones it expected.
inline constexpr std::string_view kObjectVariantList =
    "one of `ValueBool`, `ValueStr`, `ValueFloat`, `ValueDouble`, `ValueI32`, `ValueI64`, "
    "`ValueU64`, `ValueArray`, `ValueVid`, `ValueVertex`, `ValueEdge`, `ValueEid`, "
    "`ValuePath`, `ValuePathWithProperty`, `ValueGraphSchema`, `ValueVertexSchema`, "
    "`ValueEdgeSchema`, `ValueIndexSchema`, `ValueVertexTypePair`, `ValueU32`";

template <typename T>
inline constexpr bool kIsOptional = false;
template <typename T>
inline constexpr bool kIsOptional<std::optional<T>> = true;
template <typename T>
inline constexpr bool kIsList = false;
template <typename T>
inline constexpr bool kIsList<std::vector<T>> = true;

// The name of the message a field holds or lists; empty for the other kinds.
template <typename T>
constexpr std::string_view held_message() {
  using Held = typename catalog_detail::Unwrapped<T>::Type;
  if constexpr (kIsList<Held>) return CatalogFields<typename Held::value_type>::name;
  if constexpr (CatalogMessage<Held>) return CatalogFields<Held>::name;
  return {};
}

template <typename T>
T sample_value(std::size_t position, std::string_view name, int depth);

template <CatalogMessage M>
M sample(int depth) {
  M message{};
  std::size_t position = 0;
  for_each_catalog_field<M>([&](const auto& field) {
    using Type = typename std::remove_cvref_t<decltype(field)>::Type;
    field.of(message) = sample_value<Type>(position++, field.name, depth);
  });
  return message;
}

template <typename T>
T sample_value(std::size_t position, std::string_view name, int depth) {
  if constexpr (std::is_same_v<T, bool>) {
    return true;
  } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
    return -static_cast<T>(position + 1);
  } else if constexpr (std::is_arithmetic_v<T>) {
    return static_cast<T>(position + 1);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return std::string(name);
  } else if constexpr (std::is_same_v<T, Object>) {
    return Object(std::in_place_index<ObjectTag::ValueI32>, -7);
  } else if constexpr (kIsOptional<T>) {
    if (depth == 0) return T();
    return sample_value<typename T::value_type>(position, name, depth - 1);
  } else if constexpr (kIsList<T>) {
    if (depth == 0) return T();
    return T{sample<typename T::value_type>(depth - 1)};
  } else {
    return sample<T>(depth);
  }
}

}  // namespace velmoran::testing
