#include "common/proto/data_set_bytes_table.h"

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "common/codec/protobuf_fields.h"
#include "common/proto/catalog_fields.h"
#include "common/proto/data_set_row_internal.h"
#include "common/proto/messages_decode.h"
#include "common/proto/value_display.h"
#include "common/text/row_text_bound.h"

namespace velmoran {
namespace {

// The tag of ArrayMsg's one field, `value`.
constexpr std::uint32_t kArrayValueTag = std::get<0>(CatalogFields<ArrayMsg>::fields).tag;

// A ValueMsg that is one scalar field and nothing else, shown from its bytes; false, with
// nothing written, for anything else.
template <std::size_t Tag>
bool show_scalar(ProtobufReader& reader, WireType type, DataSetRowCells& cells) {
  using Payload = std::variant_alternative_t<Tag, Object>;
  if constexpr (Tag == ObjectTag::ValueStr) {
    // A `bytes` field: shown as text without being checked first.
    if (type != WireType::LengthDelimited) return false;
    const DecodeResult<std::string_view> bytes = reader.read_length_delimited();
    if (!bytes.ok() || !reader.at_end()) return false;
    append_scalar_display(cells.text(), *bytes);
  } else if constexpr (std::is_arithmetic_v<Payload>) {
    Payload value{};
    if (!merge_scalar(reader, type, value).ok() || !reader.at_end()) return false;
    append_scalar_display(cells.text(), value);
  } else {
    return false;
  }
  cells.end_value(Tag);
  return true;
}

using ShowScalar = bool (*)(ProtobufReader&, WireType, DataSetRowCells&);

template <std::size_t... Index>
constexpr std::array<ShowScalar, sizeof...(Index)> scalar_shows(std::index_sequence<Index...>) {
  return {&show_scalar<Index + 1>...};
}

// Indexed by tag - 1, one entry per variant of the oneof.
constexpr auto kScalarShows =
    scalar_shows(std::make_index_sequence<std::variant_size_v<Object> - 1>());

bool show_scalar_value(std::string_view bytes, DataSetRowCells& cells) {
  ProtobufReader reader(bytes);
  const DecodeResult<FieldKey> key = reader.read_key();
  if (!key.ok() || key->tag > kScalarShows.size()) return false;
  return kScalarShows[key->tag - 1](reader, key->wire_type, cells);
}

// One ValueMsg: empty (unset) and scalars in place; any other value, or a scalar in an
// unusual form, through the full decoder of that one value.
bool add_value(std::string_view bytes, DataSetRowCells& cells) {
  if (bytes.empty()) {
    cells.add_null();
    return true;
  }
  if (show_scalar_value(bytes, cells)) return true;
  const DecodeResult<ValueMsg> value = decode_result_row_value(bytes);
  if (!value.ok()) return false;
  add_value_cell(cells, *value);
  return true;
}

bool add_row(std::string_view bytes, TextTable& table) {
  DataSetRowCells cells(table);
  ProtobufReader reader(bytes);
  while (!reader.at_end()) {
    const DecodeResult<FieldKey> key = reader.read_key();
    if (!key.ok() || key->tag != kArrayValueTag || key->wire_type != WireType::LengthDelimited) {
      return false;
    }
    const DecodeResult<std::string_view> value = reader.read_length_delimited();
    if (!value.ok() || !add_value(*value, cells)) return false;
    if (table.refused()) return true;
  }
  cells.finish();
  return true;
}

bool add_header(ProtobufReader& reader, WireType type, TextTable& table) {
  const DecodeResult<std::string_view> name = read_string(reader, type);
  if (!name.ok()) return false;
  append_cell_text(table.cell_text(), *name);
  table.end_cell();
  return true;
}

}  // namespace

std::optional<std::uint64_t> fill_table_from_data_set_msg_bytes(std::string_view bytes,
                                                                TextTable& table) {
  table.clear();
  // The title is one run of cells: a header after a row is left to the full decode.
  table.start_title();
  std::uint64_t rows = 0;
  ProtobufReader reader(bytes);
  while (!reader.at_end()) {
    const DecodeResult<FieldKey> key = reader.read_key();
    if (!key.ok()) return std::nullopt;
    bool read = false;
    switch (key->tag) {
      case DataSetMsgTag::Header:
        read = rows == 0 && add_header(reader, key->wire_type, table);
        break;
      case DataSetMsgTag::Row: {
        if (key->wire_type != WireType::LengthDelimited) return std::nullopt;
        const DecodeResult<std::string_view> row = reader.read_length_delimited();
        read = row.ok() && add_row(*row, table);
        ++rows;
        break;
      }
      case DataSetMsgTag::Count:
        // Read as the full decode reads them, and kept nowhere: nothing shows them.
        read = read_repeated_int32(reader, key->wire_type, [](std::int32_t) {}).ok();
        break;
      default:
        break;
    }
    if (!read) return std::nullopt;
    // A refused row fails the batch: what follows it is not read.
    if (table.refused()) return rows;
  }
  return rows;
}

}  // namespace velmoran
