// The class and type of a data member, the member count of an aggregate, and a format's table
// made from a field list, for the field lists of the records of every format.
#pragma once

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>

namespace velmoran {

template <typename M>
struct MemberOf;
template <typename C, typename T>
struct MemberOf<T C::*> {
  using Class = C;
  using Type = T;
};

namespace record_member_detail {

// Converts to any member type; only named in unevaluated checks.
struct AnyMember {
  template <typename T>
  operator T() const;
};

}  // namespace record_member_detail

// The number of members of the aggregate R, so that a field list one field short fails to
// compile.
template <typename R, typename... Members>
consteval std::size_t member_count(Members... members) {
  if constexpr (requires { R{members..., record_member_detail::AnyMember{}}; }) {
    return member_count<R>(members..., record_member_detail::AnyMember{});
  } else {
    return sizeof...(Members);
  }
}

// No field of the list may be left out.
inline constexpr auto kNoRowOptional = [](const auto&) { return false; };

// A record's table in one format, made from its field list `rows` (a tuple of rows that each
// name their `member` and `name`): one `Entry` a row, in the list's order, each made by the
// format's `Make<member>::field(name, optional(row))`; `optional` tells the rows that the keyed
// forms may leave out.
template <typename Entry, template <auto> class Make, typename Rows,
          typename Optional = decltype(kNoRowOptional)>
constexpr auto field_table(const Rows& rows, Optional optional = kNoRowOptional) {
  return std::apply(
      [&optional](const auto&... row) {
        return std::array<Entry, sizeof...(row)>{
            Make<std::remove_cvref_t<decltype(row)>::member>::field(row.name, optional(row))...};
      },
      rows);
}

}  // namespace velmoran
