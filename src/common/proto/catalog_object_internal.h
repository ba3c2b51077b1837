// The payload readers of the oneof of ValueMsg, written once over both formats: one reader
// per variant, indexed by tag - 1. `Catalog` is the format (MsgpackFormat, JsonFormat) with
// the catalog's own reader beside it: `read_text_bytes`, which reads the bytes of a ValueStr.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "common/proto/messages_common.h"

namespace velmoran {

template <typename T>
inline constexpr bool kIsBox = false;
template <typename T>
inline constexpr bool kIsBox<Box<T>> = true;

template <typename Catalog>
struct ObjectPayloadTable {
  using Input = typename Catalog::Input;
  template <typename T>
  using Result = typename Catalog::template Result<T>;
  using Reader = Result<Object> (*)(Input&);

  template <std::size_t Tag, typename Payload>
  static Result<Object> object_of(Result<Payload>&& payload) {
    if (!payload.ok()) return Catalog::template failed<Object>(std::move(payload).error());
    return Object(std::in_place_index<Tag>, std::move(payload).value());
  }

  template <std::size_t Tag>
  static Result<Object> read_payload(Input& input) {
    using Payload = std::variant_alternative_t<Tag, Object>;
    if constexpr (Tag == ObjectTag::ValueStr) {
      return object_of<Tag, std::string>(Catalog::read_text_bytes(input));
    } else if constexpr (kIsBox<Payload>) {
      using Message = std::remove_cvref_t<decltype(*std::declval<Payload&>())>;
      Result<Message> message = Catalog::template ReadOf<Message>::read(input);
      if (!message.ok()) return Catalog::template failed<Object>(std::move(message).error());
      return Object(std::in_place_index<Tag>, Payload(std::move(message).value()));
    } else {
      return object_of<Tag, Payload>(Catalog::template ReadOf<Payload>::read(input));
    }
  }

  template <std::size_t... Index>
  static constexpr std::array<Reader, sizeof...(Index)> readers(std::index_sequence<Index...>) {
    return {&read_payload<Index + 1>...};
  }
};

template <typename Catalog>
inline constexpr auto kObjectPayloadReaders = ObjectPayloadTable<Catalog>::readers(
    std::make_index_sequence<std::variant_size_v<Object> - 1>());

}  // namespace velmoran
