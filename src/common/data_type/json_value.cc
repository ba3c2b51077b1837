#include "common/data_type/json_value.h"

#include <fmt/format.h>

#include <unordered_map>
#include <utility>

#include "common/codec/json_list.h"
#include "common/codec/msgpack_text.h"
#include "common/text/float_text.h"
#include "common/text/row_text_bound.h"

namespace velmoran {
namespace {

// Arrays, objects and their members recurse through these small readers, each array and
// object taking a level of the document's own nesting budget.
JsonResult<JsonNode> read_node(JsonReader& reader);

JsonResult<JsonNode> read_array_node(JsonReader& reader) {
  JsonResult<JsonArray> elements = read_json_list<JsonNode, read_node>(reader);
  if (!elements.ok()) return json_failed<JsonNode>(std::move(elements).error());
  return JsonNode{std::move(elements).value()};
}

// A repeated name keeps its first place and takes the later value; past a few members the
// places are looked up in a map, so that a long object stays linear.
class MemberPlaces {
 public:
  JsonMember* find(JsonObject& members, const std::string& name) {
    if (members.size() < kLinearLimit) {
      for (JsonMember& member : members) {
        if (member.name == name) return &member;
      }
      return nullptr;
    }
    if (places_.empty()) {
      for (std::size_t i = 0; i < members.size(); ++i) places_.try_emplace(members[i].name, i);
    }
    const auto place = places_.find(name);
    return place == places_.end() ? nullptr : &members[place->second];
  }
  void added(const JsonObject& members) {
    if (!places_.empty()) places_.try_emplace(members.back().name, members.size() - 1);
  }

 private:
  static constexpr std::size_t kLinearLimit = 16;
  std::unordered_map<std::string, std::size_t> places_;
};

JsonResult<void> read_members(JsonReader& reader, JsonObject& members) {
  MemberPlaces places;
  for (bool first = true;; first = false) {
    TRY_ASSIGN(const bool more, reader.next_key(first));
    if (!more) return {};
    TRY_ASSIGN(const std::string_view key, reader.read_string());
    std::string name(key);
    TRY(reader.expect_colon());
    TRY_ASSIGN(JsonNode value, read_node(reader));
    if (JsonMember* member = places.find(members, name)) {
      member->value = std::move(value);
    } else {
      members.push_back(JsonMember{std::move(name), std::move(value)});
      places.added(members);
    }
  }
}

JsonResult<JsonNode> read_object_node(JsonReader& reader) {
  TRY(reader.enter_level());
  reader.advance();
  JsonObject members;
  JsonResult<void> read = read_members(reader, members);
  JsonResult<void> closed = reader.close_object();
  reader.leave_level();
  if (!read.ok()) return json_failed<JsonNode>(std::move(read).error());
  if (!closed.ok()) return json_failed<JsonNode>(std::move(closed).error());
  return JsonNode{std::move(members)};
}

JsonNode number_node(const JsonNumberToken& number) {
  switch (number.kind) {
    case JsonNumberToken::Kind::Unsigned:
      return JsonNode{JsonNumber(number.unsigned_value)};
    case JsonNumberToken::Kind::Signed:
      return JsonNode{JsonNumber(number.signed_value)};
    case JsonNumberToken::Kind::Float:
      break;
  }
  return JsonNode{JsonNumber(number.float_value)};
}

JsonResult<JsonNode> read_scalar_node(JsonReader& reader, int first) {
  TRY_ASSIGN(const JsonScalarToken scalar, reader.read_scalar(first));
  switch (scalar.kind) {
    case JsonScalarToken::Kind::Null:
      return JsonNode{nullptr};
    case JsonScalarToken::Kind::True:
      return JsonNode{true};
    case JsonScalarToken::Kind::False:
      return JsonNode{false};
    case JsonScalarToken::Kind::String:
      return JsonNode{std::string(scalar.text)};
    case JsonScalarToken::Kind::Number:
      break;
  }
  return number_node(scalar.number);
}

JsonResult<JsonNode> read_node(JsonReader& reader) {
  const int first = reader.peek_token();
  if (first == '[') return read_array_node(reader);
  if (first == '{') return read_object_node(reader);
  return read_scalar_node(reader, first);
}

void append_json_number(std::string& out, const JsonNumber& number) {
  if (const auto* unsigned_value = std::get_if<std::uint64_t>(&number)) {
    fmt::format_to(std::back_inserter(out), "{}", *unsigned_value);
  } else if (const auto* signed_value = std::get_if<std::int64_t>(&number)) {
    fmt::format_to(std::back_inserter(out), "{}", *signed_value);
  } else {
    append_json_double(out, std::get<double>(number));
  }
}

// The escape of a byte that JSON strings do not hold as it is.
void append_json_escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out.append("\\\"");
      return;
    case '\\':
      out.append("\\\\");
      return;
    case '\n':
      out.append("\\n");
      return;
    case '\r':
      out.append("\\r");
      return;
    case '\t':
      out.append("\\t");
      return;
    case '\b':
      out.append("\\b");
      return;
    case '\f':
      out.append("\\f");
      return;
    default:
      break;
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  const char unit[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
  out.append(unit, sizeof unit);
}

void append_escaped(std::string& out, std::string_view text) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + plain, i - plain);
    append_json_escape(out, c);
    plain = i + 1;
  }
  out.append(text.data() + plain, text.size() - plain);
}

// The longest escape, "\u001f", written for one byte.
constexpr std::size_t kLongestEscape = 6;

}  // namespace

// A byte is written while the text holds at most `stop` bytes before it. The bytes are written
// in pieces that cannot pass the stop before their last byte, nor write more than
// kTextBetweenLooks, with a look at the text's room before each: near the stop the pieces
// shrink to one byte, so that the text is the one a look before every byte gives.
void append_json_string(std::string& out, std::string_view text, std::size_t stop) {
  out.push_back('"');
  while (!text.empty()) {
    grow_long_text_at_a_look(out);
    if (out.size() > stop) break;
    const std::size_t piece = std::min({text.size(), (stop - out.size()) / kLongestEscape + 1,
                                        kTextBetweenLooks / kLongestEscape});
    append_escaped(out, text.substr(0, piece));
    text.remove_prefix(piece);
  }
  out.push_back('"');
}

void append_json_double(std::string& out, double value) {
  if (std::isfinite(value)) {
    append_float_json(out, value);
  } else {
    out.append("null");
  }
}

JsonResult<JsonValue> parse_json_text(std::string_view input, JsonForm form) {
  JsonReader reader(input, form);
  TRY_ASSIGN(JsonNode document, read_node(reader));
  TRY(reader.expect_end());
  return JsonValue{std::move(document)};
}

// The inner failure, with its own position in the string, becomes the text of the outer one,
// which points at the string's closing quote. The string is UTF-8 in either form: the byte
// form has checked it, and escapes decode to whole characters.
JsonResult<JsonValue> parse_json_value(JsonReader& reader) {
  TRY_ASSIGN(const std::string_view text, read_json_str(reader));
  JsonResult<JsonValue> parsed = parse_json_text(text, JsonForm::Text);
  if (!parsed.ok()) return fail(reader.error_at_last(json_error_display(parsed.error())));
  return parsed;
}

// read_text gives only UTF-8.
MpResult<JsonValue> parse_json_value(MsgpackInput& input) {
  TRY_ASSIGN(const std::string_view text, read_text(input));
  JsonResult<JsonValue> parsed = parse_json_text(text, JsonForm::Text);
  if (!parsed.ok()) return fail(MessagePackError::invalid(json_error_display(parsed.error())));
  return std::move(parsed).value();
}

// Arrays and objects stop at cell_text_full as strings do: a document of short items is far
// longer in print than in bytes.
void append_json_compact(std::string& out, const JsonNode& node) {
  switch (node.node.index()) {
    case 0:
      out.append("null");
      return;
    case 1:
      out.append(std::get<bool>(node.node) ? "true" : "false");
      return;
    case 2:
      append_json_number(out, std::get<JsonNumber>(node.node));
      return;
    case 3:
      append_json_string(out, std::get<std::string>(node.node), kCellTextCap);
      return;
    case 4: {
      out.push_back('[');
      const auto& elements = std::get<JsonArray>(node.node);
      for (std::size_t i = 0; i < elements.size() && !cell_text_full(out); ++i) {
        if (i > 0) out.push_back(',');
        append_json_compact(out, elements[i]);
      }
      out.push_back(']');
      return;
    }
    default: {
      out.push_back('{');
      const auto& members = std::get<JsonObject>(node.node);
      for (std::size_t i = 0; i < members.size() && !cell_text_full(out); ++i) {
        if (i > 0) out.push_back(',');
        append_json_string(out, members[i].name, kCellTextCap);
        out.push_back(':');
        append_json_compact(out, members[i].value);
      }
      out.push_back('}');
      return;
    }
  }
}

std::string json_compact_text(const JsonNode& node) {
  std::string out;
  append_json_compact(out, node);
  return out;
}

}  // namespace velmoran
