// The table of payload readers of the value kinds, written once over both formats: `Payload<K>`
// names the format's reader of kind K's payload, and the table wraps each into a reader of
// the Value, indexed by kind and generated from value_kinds.def.
#pragma once

#include <array>
#include <type_traits>
#include <utility>

#include "common/data_type/value.h"

namespace velmoran {

template <typename Format, template <ValueKind> class Payload>
struct ValuePayloadTable {
  using Input = typename Format::Input;
  using Reader = typename Format::template Result<Value> (*)(Input&);

  // One small function per kind, so that the recursion through nested values keeps short
  // frames.
  template <ValueKind K>
  static typename Format::template Result<Value> payload_of(Input& input) {
    static_assert(std::is_same_v<decltype(Payload<K>::read(input)),
                                 typename Format::template Result<ValuePayloadType<K>>>,
                  "a payload reader yields the kind's payload type");
    auto payload = Payload<K>::read(input);
    if (!payload.ok()) return Format::template failed<Value>(std::move(payload).error());
    return Value::make<K>(std::move(payload).value());
  }

  static constexpr std::array<Reader, kValueKindCount> kReaders = {
#define VELMORAN_VALUE_KIND(name, payload_type, is_boxed, member) payload_of<ValueKind::name>,
#include "common/data_type/value_kinds.def"
#undef VELMORAN_VALUE_KIND
  };
};

}  // namespace velmoran
