// The class and type of a data member, for the field tables of the records of every format.
#pragma once

namespace velmoran {

template <typename M>
struct MemberOf;
template <typename C, typename T>
struct MemberOf<T C::*> {
  using Class = C;
  using Type = T;
};

}  // namespace velmoran
