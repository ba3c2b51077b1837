// The class and type of a data member, and the member count of an aggregate, for the field
// lists of the records of every format.
#pragma once

#include <cstddef>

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

}  // namespace velmoran
