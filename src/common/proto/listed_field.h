// A row of a field list, as the catalog lists (catalog_fields.h), the lists of the other
// messages (messages_fields.h) and those of the value-model records (value_records.h) all write
// it: the member under its name; a message's row adds the protobuf field number, and each
// list's own row what only its walkers read.
#pragma once

#include <concepts>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "common/codec/record_member.h"

namespace velmoran {

template <auto Member>
struct NamedField {
  using Class = typename MemberOf<decltype(Member)>::Class;
  using Type = typename MemberOf<decltype(Member)>::Type;
  static constexpr auto member = Member;

  std::string_view name;
};

template <auto Member>
struct ListedField : NamedField<Member> {
  using Message = typename NamedField<Member>::Class;
  using Type = typename NamedField<Member>::Type;

  constexpr bool has_tag(std::uint32_t wire_tag) const { return wire_tag == tag; }

  static Type& of(Message& message) { return message.*Member; }
  static const Type& of(const Message& message) { return message.*Member; }

  std::uint32_t tag;
};

// A list: `name`, the message's name, and the tuple `fields` of its rows.
template <typename List>
concept FieldList = requires {
  { List::name } -> std::convertible_to<std::string_view>;
  std::tuple_size<std::remove_cvref_t<decltype(List::fields)>>::value;
};

// Calls `visit(row)` for each row of the list in its order.
template <FieldList List, typename Visit>
constexpr void for_each_listed_field(Visit&& visit) {
  std::apply([&visit](const auto&... row) { (visit(row), ...); }, List::fields);
}

}  // namespace velmoran

// The body of a list of `message`, which fails to compile unless it names every member.
#define VELMORAN_FIELD_LIST_BODY(message, message_name, ...) \
  static constexpr std::string_view name = message_name;     \
  static constexpr std::tuple fields{__VA_ARGS__};           \
  static_assert(std::tuple_size_v<decltype(fields)> == member_count<message>())
