// A JSON document read into a tree of its items and written compact from it, as the client
// once held a JSON value: the reference that the writers straight from a document's bytes
// are held to, text for text and failure for failure.
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "common/codec/json_list.h"
#include "common/codec/json_reader.h"
#include "common/data_type/json_value.h"
#include "common/text/row_text_bound.h"

namespace velmoran::testing {

struct JsonNode;
struct JsonMember;
using JsonArray = std::vector<JsonNode>;
using JsonObject = std::vector<JsonMember>;

// An integer literal is kept as an unsigned number when it is not negative and fits 64 bits,
// as a signed number when negative and fitting ("-0" excepted, a double to keep its sign);
// every other number is a double.
using JsonNumber = std::variant<std::uint64_t, std::int64_t, double>;

struct JsonNode {
  std::variant<std::nullptr_t, bool, JsonNumber, std::string, JsonArray, JsonObject> node;
};

struct JsonMember {
  std::string name;
  JsonNode value;
};

namespace json_tree {

JsonResult<JsonNode> read_node(JsonReader& reader);

inline JsonResult<JsonNode> read_array_node(JsonReader& reader) {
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

inline JsonResult<void> read_members(JsonReader& reader, JsonObject& members) {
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

inline JsonResult<JsonNode> read_object_node(JsonReader& reader) {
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

inline JsonNode number_node(const JsonNumberToken& number) {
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

inline JsonResult<JsonNode> read_scalar_node(JsonReader& reader, int first) {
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

inline JsonResult<JsonNode> read_node(JsonReader& reader) {
  const int first = reader.peek_token();
  if (first == '[') return read_array_node(reader);
  if (first == '{') return read_object_node(reader);
  return read_scalar_node(reader, first);
}

inline void append_number(std::string& out, const JsonNumber& number) {
  if (const auto* unsigned_value = std::get_if<std::uint64_t>(&number)) {
    fmt::format_to(std::back_inserter(out), "{}", *unsigned_value);
  } else if (const auto* signed_value = std::get_if<std::int64_t>(&number)) {
    fmt::format_to(std::back_inserter(out), "{}", *signed_value);
  } else {
    append_json_double(out, std::get<double>(number));
  }
}

}  // namespace json_tree

// The whole document `input`, with its own nesting budget, as parse_json_text reads it.
inline JsonResult<JsonNode> parse_json_tree(std::string_view input, JsonForm form) {
  JsonReader reader(input, form);
  TRY_ASSIGN(JsonNode document, json_tree::read_node(reader));
  TRY(reader.expect_end());
  return document;
}

// Compact JSON, stopping at cell_text_full as the writers of cell texts do.
inline void append_json_tree_compact(std::string& out, const JsonNode& node) {
  switch (node.node.index()) {
    case 0:
      out.append("null");
      return;
    case 1:
      out.append(std::get<bool>(node.node) ? "true" : "false");
      return;
    case 2:
      json_tree::append_number(out, std::get<JsonNumber>(node.node));
      return;
    case 3:
      append_json_string(out, std::get<std::string>(node.node), kCellTextCap);
      return;
    case 4: {
      out.push_back('[');
      const auto& elements = std::get<JsonArray>(node.node);
      for (std::size_t i = 0; i < elements.size() && !cell_text_full(out); ++i) {
        if (i > 0) out.push_back(',');
        append_json_tree_compact(out, elements[i]);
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
        append_json_tree_compact(out, members[i].value);
      }
      out.push_back('}');
      return;
    }
  }
}

}  // namespace velmoran::testing
