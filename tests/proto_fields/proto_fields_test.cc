// The field lists that the hand-written decoders and encoders walk (catalog_fields.h,
// messages_fields.h) against the descriptors protoc makes of proto/*.proto: every row names
// a field of its message by number, and its member has that field's name, wire type,
// protobuf type, label and presence; every field of a listed message has a row, or is listed
// here as not read; every message of the .proto files has a list.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/wire_format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "common.pb.h"
#include "common/codec/protobuf_wire.h"
#include "common/proto/catalog_fields.h"
#include "common/proto/messages_fields.h"
#include "query.pb.h"

namespace velmoran {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using ::testing::IsEmpty;
using Problems = std::vector<std::string>;

// The fields of the .proto files that no row reads on purpose, by full name.
constexpr std::array<std::string_view, 0> kNotRead{};

// The requests that messages_encode.cc writes by their lists.
#define VELMORAN_ENCODED_REQUESTS(X) \
  X(LoginRequest)                    \
  X(ClientRequest)                   \
  X(LogoutRequest)

// Only the files of these two generated types are searched, both by find_message and by the check
// that every message has a list, so a message in any other .proto file is seen by neither.
std::span<const FileDescriptor* const> proto_files() {
  // Built once on the first call; the span returned views this static array, so it stays valid for
  // the rest of the run.
  static const FileDescriptor* const kFiles[] = {::common::ValueMsg::descriptor()->file(),
                                                 ::query::ClientRequest::descriptor()->file()};
  return kFiles;
}

// Looks up top-level messages by their short name, file by file in the order of proto_files(); the
// first file holding the name wins.
const Descriptor* find_message(std::string_view name) {
  for (const FileDescriptor* file : proto_files()) {
    if (const Descriptor* message = file->FindMessageTypeByName(std::string(name))) return message;
  }
  // problems_of turns this into a single problem and checks no rows.
  return nullptr;
}

// What a member holds, in the words of a descriptor; `wire` is the wire type the codec reads
// and writes it in (protobuf_fields.h, ProtobufWriter).
struct Slot {
  // The defaults describe a singular message field with implicit presence, so a map slot, which
  // sets only repeated and map, still matches the repeated message field that a descriptor gives a
  // map.
  FieldDescriptor::Type type = FieldDescriptor::TYPE_MESSAGE;
  WireType wire = WireType::LengthDelimited;
  bool repeated = false;
  bool presence = false;
  bool map = false;
  // Empty for every other slot; compare_slot compares message names only when this is set.
  std::string_view message = {};  // the message type's name, for TYPE_MESSAGE
};

// What an optional, a list, a box or a checked field holds.
template <typename T>
struct Inner {
  using Type = void;
};
// Matches a class template whose parameters are all types and takes its first argument:
// std::vector<T, Alloc> gives T. A template with a non-type parameter does not match and gives
// void.
template <template <typename...> typename Of, typename T, typename... Rest>
struct Inner<Of<T, Rest...>> {
  using Type = T;
};

// kIs<std::vector<int>, std::vector> is true, kIs<std::vector<int>, std::optional> false.
template <typename T, template <typename...> typename Of>
inline constexpr bool kIs = false;
template <typename... T, template <typename...> typename Of>
inline constexpr bool kIs<Of<T...>, Of> = true;

template <typename T>
constexpr Slot scalar_slot(FieldDescriptor::Type type) {
  // float goes as 32-bit, double as 64-bit, and every other scalar this file passes (bool and the
  // 32- and 64-bit integers) as varint.
  const WireType wire = std::is_same_v<T, float>    ? WireType::ThirtyTwoBit
                        : std::is_same_v<T, double> ? WireType::SixtyFourBit
                                                    : WireType::Varint;
  // The fields not named keep their defaults: singular, implicit presence, no message.
  return Slot{.type = type, .wire = wire};
}

// Wrappers are peeled from the outside in, each adding its mark: std::optional<std::uint64_t>
// gives uint64, Varint, explicit presence; std::vector<std::string> with TextForm::Bytes gives
// bytes, LengthDelimited, repeated.
template <typename T>
constexpr Slot slot_of(TextForm text_form) {
  using U = typename Inner<T>::Type;
  // The wrapper branches come before the leaf types, so a wrapper is never taken for an unknown
  // leaf.
  if constexpr (kIs<T, std::optional>) {
    // text_form is passed through each wrapper to the string it decides.
    Slot slot = slot_of<U>(text_form);
    slot.presence = true;
    return slot;
  } else if constexpr (kIs<T, std::vector>) {
    Slot slot = slot_of<U>(text_form);
    slot.repeated = true;
    return slot;
  } else if constexpr (kIs<T, Box> || kIs<T, Checked>) {
    // A checked field is read as what it holds, and kept not at all.
    return slot_of<U>(text_form);
  } else if constexpr (std::is_same_v<T, std::map<std::string, std::string>>) {
    // Key and value are compared on their own in compare_slot, against the map's entry message.
    return Slot{.repeated = true, .map = true};
  } else if constexpr (CatalogMessage<T>) {
    // A nested message is matched by name only; its own rows are checked when its own list is.
    return Slot{.message = CatalogFields<T>::name};
  } else if constexpr (ListedMessage<T>) {
    return Slot{.message = MessageFields<T>::name};
  } else if constexpr (std::is_same_v<T, DataSetBytes>) {
    // The result table kept as its bytes.
    return Slot{.message = MessageFields<DataSetMsg>::name};
  } else if constexpr (std::is_same_v<T, std::string>) {
    // Both forms keep the default LengthDelimited wire type; only the protobuf type tells them
    // apart.
    return Slot{.type = text_form == TextForm::Bytes ? FieldDescriptor::TYPE_BYTES
                                                     : FieldDescriptor::TYPE_STRING};
  } else if constexpr (std::is_same_v<T, bool>) {
    return scalar_slot<T>(FieldDescriptor::TYPE_BOOL);
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return scalar_slot<T>(FieldDescriptor::TYPE_UINT32);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return scalar_slot<T>(FieldDescriptor::TYPE_INT32);
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    return scalar_slot<T>(FieldDescriptor::TYPE_UINT64);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return scalar_slot<T>(FieldDescriptor::TYPE_INT64);
  } else if constexpr (std::is_same_v<T, float>) {
    return scalar_slot<T>(FieldDescriptor::TYPE_FLOAT);
  } else {
    // Any other member type stops the build here instead of passing the check unexamined.
    static_assert(std::is_same_v<T, double>, "a member type the check does not know");
    return scalar_slot<T>(FieldDescriptor::TYPE_DOUBLE);
  }
}

// The cast goes by value, so the name is right only while WireType's values equal protobuf's
// wire-type numbers.
std::string_view wire_name(google::protobuf::internal::WireFormatLite::WireType wire) {
  return wire_type_name(static_cast<WireType>(wire));
}

// These words appear in the problems, e.g. «presence explicit, the .proto's is implicit».
std::string_view label_name(bool repeated) { return repeated ? "repeated" : "singular"; }
std::string_view presence_name(bool presence) { return presence ? "explicit" : "implicit"; }

// Adds «where: what ours, the .proto's is theirs» unless they agree.
template <typename T>
void compare(Problems& problems, const std::string& where, std::string_view what, const T& ours,
             const T& theirs) {
  // Both sides have the same type T, string_view or std::string, as each caller passes them.
  if (ours == theirs) return;
  // «common.VidMsg.id_int (1)», «type», «int64» and «uint64» give «common.VidMsg.id_int (1): type
  // int64, the .proto's is uint64», as the mismatch test expects.
  problems.push_back(where + ": " + std::string(what) + " " + std::string(ours) +
                     ", the .proto's is " + std::string(theirs));
}

// The slot of a member against its field, presence aside.
void compare_slot(Problems& problems, const std::string& where, const FieldDescriptor& field,
                  const Slot& slot) {
  // The .proto's wire type comes from the field's type alone, so a repeated field is compared by
  // the wire type of one element.
  compare(problems, where, "wire type", wire_type_name(slot.wire),
          wire_name(google::protobuf::internal::WireFormat::WireTypeForFieldType(field.type())));
  // TypeName gives the lowercase names, such as «uint64» and «string», seen in the expected
  // problems.
  compare(problems, where, "type", std::string_view(FieldDescriptor::TypeName(slot.type)),
          std::string_view(FieldDescriptor::TypeName(field.type())));
  compare(problems, where, "label", label_name(slot.repeated), label_name(field.is_repeated()));
  compare(problems, where, "map", std::string_view(slot.map ? "yes" : "no"),
          std::string_view(field.is_map() ? "yes" : "no"));
  // Only when both sides are maps; when just one is, the line above has already reported it.
  if (slot.map && field.is_map()) {
    const Descriptor& entry = *field.message_type();
    compare(problems, where, "map key number", std::to_string(MapEntryTag::Key),
            std::to_string(entry.map_key()->number()));
    compare(problems, where, "map value number", std::to_string(MapEntryTag::Value),
            std::to_string(entry.map_value()->number()));
    // Key and value are taken as UTF-8 strings, the one map member type slot_of knows.
    compare_slot(problems, where + " key", *entry.map_key(), slot_of<std::string>(TextForm::Utf8));
    compare_slot(problems, where + " value", *entry.map_value(),
                 slot_of<std::string>(TextForm::Utf8));
  } else if (!slot.message.empty() && field.message_type() != nullptr) {
    // Reached only when ours names a message and theirs is one; a message against a scalar is
    // already reported by the type comparison.
    compare(problems, where, "message", slot.message,
            std::string_view(field.message_type()->name()));
  }
}

// Built from our name and number, so a row with a wrong number is still reported under the name it
// gives.
std::string where_of(const Descriptor& message, std::string_view name, std::uint32_t tag) {
  return message.full_name() + "." + std::string(name) + " (" + std::to_string(tag) + ")";
}

// One row: the field of its number, of its name, holding what its member holds.
void check_row(Problems& problems, const Descriptor& message, std::string_view name,
               std::uint32_t tag, const Slot& slot) {
  const std::string where = where_of(message, name, tag);
  // Found by number, not name: the swapped rows of the mismatch test show up as name and type
  // mismatches on both rows.
  const FieldDescriptor* field = message.FindFieldByNumber(static_cast<int>(tag));
  // With no field there is nothing to compare; push_back returns void, so returning it ends this
  // void function.
  if (field == nullptr) return problems.push_back(where + ": the .proto has no such field");
  compare(problems, where, "name", name, std::string_view(field->name()));
  compare_slot(problems, where, *field, slot);
  // Presence is compared here and not in compare_slot, which also serves map keys, map values and
  // oneof members, whose presence is not compared.
  compare(problems, where, "presence", presence_name(slot.presence),
          presence_name(field->has_presence()));
}

// «value_bool» as «ValueBool».
std::string upper_camel_case(const FieldDescriptor& field) {
  // camelcase_name gives lower camel case, «valueBool»; only an ASCII a–z first letter is raised.
  std::string name = field.camelcase_name();
  if (!name.empty() && name.front() >= 'a' && name.front() <= 'z') {
    name.front() = static_cast<char>(name.front() - 'a' + 'A');
  }
  return name;
}

// The oneof `object`: variant index I of Object stands for the field of number
// `first_tag` + I - 1, named by object_variant_name(I).
template <std::size_t... Index>
void check_oneof(Problems& problems, const Descriptor& message, std::string_view name,
                 std::uint32_t first_tag, std::index_sequence<Index...>) {
  const auto check_variant = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
    // Alternative 1 maps to first_tag, alternative 2 to first_tag + 1; alternative 0 is never
    // checked, as the fold starts at Index + 1.
    const std::uint32_t tag = first_tag + static_cast<std::uint32_t>(I) - 1;
    const std::string where = where_of(message, object_variant_name(I), tag);
    const FieldDescriptor* field = message.FindFieldByNumber(static_cast<int>(tag));
    if (field == nullptr) return problems.push_back(where + ": the .proto has no such field");
    // Null for a field outside any real oneof, reported as «none».
    const auto* oneof = field->real_containing_oneof();
    compare(problems, where, "oneof", name,
            std::string_view(oneof != nullptr ? oneof->name() : "none"));
    compare(problems, where, "name", object_variant_name(I),
            std::string_view(upper_camel_case(*field)));
    // The one `bytes` of the oneof, merged unchecked (messages_decode_common.cc).
    const TextForm text_form = I == ObjectTag::ValueStr ? TextForm::Bytes : TextForm::Utf8;
    // The alternative's type goes through slot_of, so wrappers and the text form count as they do
    // for rows.
    compare_slot(problems, where, *field,
                 slot_of<std::variant_alternative_t<I, Object>>(text_form));
  };
  (check_variant(std::integral_constant<std::size_t, Index + 1>{}), ...);
}

// Every field of the message has a row that takes its number, or is not read on purpose.
template <typename Fields>
void check_every_field_has_row(Problems& problems, const Descriptor& message, const Fields& fields,
                               std::span<const std::string_view> not_read) {
  // Walks the descriptor, the opposite way to check_row, so a field of the .proto that no row
  // names is caught.
  for (int i = 0; i < message.field_count(); ++i) {
    const FieldDescriptor& field = *message.field(i);
    const auto number = static_cast<std::uint32_t>(field.number());
    // std::apply expands the tuple of rows; the field counts as known if any row's has_tag accepts
    // its number.
    const bool known =
        std::apply([&](const auto&... row) { return (row.has_tag(number) || ...); }, fields);
    // not_read entries are matched by full name, e.g. «common.VidMsg.label».
    if (known || std::ranges::find(not_read, field.full_name()) != not_read.end()) continue;
    problems.push_back(field.full_name() + " (" + std::to_string(number) + "): no row reads it");
  }
}

// Catalog rows are read as UTF-8 and may hold a oneof; the overload below is for lists whose rows
// carry their own text form.
template <CatalogMessage M>
void check_rows(Problems& problems, const Descriptor& message) {
  for_each_catalog_field<M>([&](const auto& field) {
    using Field = std::remove_cvref_t<decltype(field)>;
    if constexpr (Field::kind == FieldKind::Oneof) {
      // make_index_sequence of size − 1 gives 0 to size − 2, which check_oneof shifts up by one.
      check_oneof(problems, message, field.name, field.tag,
                  std::make_index_sequence<std::variant_size_v<Object> - 1>());
    } else {
      check_row(problems, message, field.name, field.tag,
                slot_of<typename Field::Type>(TextForm::Utf8));
    }
  });
}

template <ListedMessage M>
void check_rows(Problems& problems, const Descriptor& message) {
  for_each_message_field<M>([&](const auto& field) {
    using Field = std::remove_cvref_t<decltype(field)>;
    // Each row of these lists says itself whether its string is bytes or UTF-8.
    check_row(problems, message, field.name, field.tag,
              slot_of<typename Field::Type>(Field::text_form));
  });
}

// The name of M's list, from whichever of the two traits M has.
template <typename M>
constexpr std::string_view list_name() {
  if constexpr (CatalogMessage<M>) {
    return CatalogFields<M>::name;
  } else {
    return MessageFields<M>::name;
  }
}

template <typename M>
constexpr const auto& list_fields() {
  // The tuple of rows, by reference, from the same trait list_name uses.
  if constexpr (CatalogMessage<M>) {
    return CatalogFields<M>::fields;
  } else {
    return MessageFields<M>::fields;
  }
}

// What differs between the list of M and the message of its name.
template <typename M>
Problems problems_of(std::span<const std::string_view> not_read = kNotRead) {
  // Row checks come before the coverage check, which fixes the order of problems the mismatch test
  // expects.
  Problems problems;
  const Descriptor* message = find_message(list_name<M>());
  // Nothing else can be compared without the message, so this is the only problem.
  if (message == nullptr) {
    problems.push_back(std::string(list_name<M>()) + ": no such message in proto/*.proto");
    return problems;
  }
  check_rows<M>(problems, *message);
  check_every_field_has_row(problems, *message, list_fields<M>(), not_read);
  return problems;
}

// Appends each list's problems to the test's `problems`, so a test reports every list's mismatches
// at once.
#define VELMORAN_ADD_PROBLEMS(message)                   \
  for (std::string & problem : problems_of<message>()) { \
    problems.push_back(std::move(problem));              \
  }

TEST(ProtoFields, CatalogListsMatchTheirMessages) {
  Problems problems;
  // Expands VELMORAN_ADD_PROBLEMS once for each message that the macro names.
  VELMORAN_CATALOG_MESSAGES(VELMORAN_ADD_PROBLEMS)
  EXPECT_THAT(problems, IsEmpty());
}

TEST(ProtoFields, AnswerListsMatchTheirMessages) {
  Problems problems;
  VELMORAN_DECODED_MESSAGES(VELMORAN_ADD_PROBLEMS)
  EXPECT_THAT(problems, IsEmpty());
}

TEST(ProtoFields, RequestListsMatchTheirMessages) {
  Problems problems;
  VELMORAN_ENCODED_REQUESTS(VELMORAN_ADD_PROBLEMS)
  EXPECT_THAT(problems, IsEmpty());
}

#undef VELMORAN_ADD_PROBLEMS

TEST(ProtoFields, EveryMessageOfTheProtoFilesHasAList) {
  // The transparent comparison lets contains take the descriptor's name as it is.
  std::set<std::string, std::less<>> listed;
#define VELMORAN_ADD_NAME(message) listed.emplace(list_name<message>());
  VELMORAN_CATALOG_MESSAGES(VELMORAN_ADD_NAME)
  VELMORAN_DECODED_MESSAGES(VELMORAN_ADD_NAME)
  VELMORAN_ENCODED_REQUESTS(VELMORAN_ADD_NAME)
#undef VELMORAN_ADD_NAME
  Problems unlisted;
  for (const FileDescriptor* file : proto_files()) {
    // Top-level messages only; nested messages are not required to have a list.
    for (int i = 0; i < file->message_type_count(); ++i) {
      const Descriptor& message = *file->message_type(i);
      // Compared by short name, the form list names take, and reported by full name.
      if (!listed.contains(message.name())) unlisted.push_back(message.full_name());
    }
  }
  EXPECT_THAT(unlisted, IsEmpty());
}

}  // namespace

// Lists of VidMsg as a hand-written side might get them wrong, for the check itself: `Id` is
// the member type of `id_int`, and `List` says how the rows differ from the right ones.
enum class VidList : std::uint8_t { AsListed, NumbersSwapped, LabelAsBytes, LabelNumberUnknown };

// Shaped as a message of two fields that the lists below describe rightly or wrongly on purpose.
template <typename Id, VidList List>
struct Vid {
  Id id_int{};
  std::string label;
};

// The specializations live in velmoran itself, outside the unnamed namespace, beside the
// MessageFields template they specialize.
template <typename Id, VidList List>
struct MessageFields<Vid<Id, List>> {
  using Message = Vid<Id, List>;
  // NumbersSwapped gives id_int 2 and label 1; LabelNumberUnknown gives label 3, which the
  // mismatch test expects to find no field.
  static constexpr std::uint32_t kIdTag = List == VidList::NumbersSwapped ? 2 : 1;
  static constexpr std::uint32_t kLabelTag = List == VidList::NumbersSwapped       ? 1
                                             : List == VidList::LabelNumberUnknown ? 3
                                                                                   : 2;
  static constexpr TextForm kLabelForm =
      List == VidList::LabelAsBytes ? TextForm::Bytes : TextForm::Utf8;
  // The name picks the message checked against: VidMsg of the .proto files.
  static constexpr std::string_view name = "VidMsg";
  static constexpr std::tuple fields{
      MessageField<&Message::id_int>{{{"id_int"}, kIdTag}},
      MessageField<&Message::label, kLabelForm>{{{"label"}, kLabelTag}}};
};

// Without a label member, label's field is left with no row unless it is passed as not read.
struct VidWithoutLabel {
  std::uint64_t id_int = 0;
};

// template<> makes the following an explicit specialization for VidWithoutLabel.
template <>
VELMORAN_MESSAGE_LIST(VidWithoutLabel, "VidMsg",
                      VELMORAN_MESSAGE_FIELD(VidWithoutLabel, id_int, 1));

namespace {

// Each case runs the check on a list made wrong in one way and expects exactly the problems
// listed; the cases expecting none show the check does not report too much.
TEST(ProtoFields, TheCheckFindsEachKindOfMismatch) {
  const std::string_view label_not_read[] = {"common.VidMsg.label"};
  struct Case {
    Problems problems;
    Problems expected;
  };
  const Case cases[] = {
      {problems_of<Vid<std::uint64_t, VidList::AsListed>>(), {}},
      {problems_of<Vid<std::uint64_t, VidList::NumbersSwapped>>(),
       {"common.VidMsg.id_int (2): name id_int, the .proto's is label",
        "common.VidMsg.id_int (2): wire type Varint, the .proto's is LengthDelimited",
        "common.VidMsg.id_int (2): type uint64, the .proto's is string",
        "common.VidMsg.label (1): name label, the .proto's is id_int",
        "common.VidMsg.label (1): wire type LengthDelimited, the .proto's is Varint",
        "common.VidMsg.label (1): type string, the .proto's is uint64"}},
      {problems_of<Vid<std::int64_t, VidList::AsListed>>(),
       {"common.VidMsg.id_int (1): type int64, the .proto's is uint64"}},
      {problems_of<Vid<double, VidList::AsListed>>(),
       {"common.VidMsg.id_int (1): wire type SixtyFourBit, the .proto's is Varint",
        "common.VidMsg.id_int (1): type double, the .proto's is uint64"}},
      {problems_of<Vid<std::optional<std::uint64_t>, VidList::AsListed>>(),
       {"common.VidMsg.id_int (1): presence explicit, the .proto's is implicit"}},
      {problems_of<Vid<std::uint64_t, VidList::LabelAsBytes>>(),
       {"common.VidMsg.label (2): type bytes, the .proto's is string"}},
      {problems_of<Vid<std::uint64_t, VidList::LabelNumberUnknown>>(),
       {"common.VidMsg.label (3): the .proto has no such field",
        "common.VidMsg.label (2): no row reads it"}},
      {problems_of<VidWithoutLabel>(), {"common.VidMsg.label (2): no row reads it"}},
      {problems_of<VidWithoutLabel>(label_not_read), {}},
  };
  // Whole vectors are compared, so both the count and the order of problems must match.
  for (const Case& c : cases) EXPECT_EQ(c.problems, c.expected);
}

}  // namespace
}  // namespace velmoran
