/*
 * Builds the serialized replies the fake server sends. generated_batch fills one ClientResponse
 * for a batch number in the source's encoding, and generated_batches makes `count` of them under
 * one statement id. Each row is derived from its id alone, so the Protobuf and MessagePack paths
 * carry the same values. MsgpackWriter writes the MessagePack data set by hand and adds an empty
 * schema row to a first batch that has rows. The Arrow path passes the source's file through
 * unchanged. message_from_text turns a text-format reply for a named rpc into its bytes.
 */
#include "fake_server/batch_generator.h"

#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/text_format.h>

#include <bit>
#include <memory>
#include <string_view>

#include "query.pb.h"

namespace velmoran::fake {
namespace {

// Keeps the first complaint of the text-format parser instead of logging it.
struct CollectedErrors : google::protobuf::io::ErrorCollector {
  // The parser counts lines and columns from 0; they are shown from 1, and only the first
  // complaint is kept.
  void AddError(int line, int column, const std::string& message) override {
    if (first.empty())
      first = std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": " + message;
  }
  std::string first;
};

constexpr std::int64_t kFirstTsMicros = 1577836800LL * 1000000;  // 2020-01-01 00:00:00 UTC
constexpr const char* kColumns[] = {"id", "name", "score", "ts"};

struct GeneratedRow {
  std::uint64_t id;
  std::string name;
  double score;
  std::int64_t ts;
};

// For example, id 3 gives "name_3", score 4.5, and a ts three million microseconds past
// kFirstTsMicros.
GeneratedRow row_of(std::uint64_t id) {
  return {id, "name_" + std::to_string(id), static_cast<double>(id) * 1.5,
          kFirstTsMicros + static_cast<std::int64_t>(id) * 1000000};
}

std::uint64_t first_id_of(const BatchSource& source, std::uint32_t batch) {
  // Ids start at 1 and batches do not overlap: with 10 rows per batch, batch 2 starts at id 21.
  return std::uint64_t{batch} * source.rows + 1;
}

void add_protobuf_data_set(const BatchSource& source, std::uint32_t batch,
                           query::ClientResponse& response) {
  common::DataSetMsg* data_set = response.mutable_result();
  for (const char* column : kColumns) data_set->add_header(column);
  const std::uint64_t first = first_id_of(source, batch);
  for (std::uint64_t id = first; id < first + source.rows; ++id) {
    const GeneratedRow generated = row_of(id);
    common::ArrayMsg* row = data_set->add_row();
    // The id goes out as u64 here but as an Int64 variant on the MessagePack path.
    row->add_value()->set_value_u64(generated.id);
    row->add_value()->set_value_str(generated.name);
    row->add_value()->set_value_double(generated.score);
    row->add_value()->set_value_i64(generated.ts);
  }
}

// The few MessagePack forms the generated data sets need, always in their widest encoding
// but for short texts and small counts.
class MsgpackWriter {
 public:
  // Below 16 the size sits in the low four bits of one byte (array(4) is 0x94); otherwise 0xdd or
  // 0xdf is followed by a four-byte size, so array(20) is dd 00 00 00 14.
  void array(std::uint32_t size) { head(0x90, 0xdd, size); }
  void map(std::uint32_t size) { head(0x80, 0xdf, size); }
  void text(std::string_view text) {
    // Under 32 bytes the length goes into the lead byte ("name_12" gets a7); longer texts get 0xdb
    // and a four-byte length.
    if (text.size() < 32) {
      bytes_.push_back(static_cast<char>(0xa0 | text.size()));
    } else {
      bytes_.push_back(static_cast<char>(0xdb));
      big_endian(text.size(), 4);
    }
    bytes_.append(text);
  }
  void int64(std::int64_t value) {
    // Always nine bytes, even for 0, as in each row's count.
    bytes_.push_back(static_cast<char>(0xd3));
    big_endian(static_cast<std::uint64_t>(value), 8);
  }
  void float64(double value) {
    bytes_.push_back(static_cast<char>(0xcb));
    big_endian(std::bit_cast<std::uint64_t>(value), 8);
  }
  // A Value: a one-entry map from its variant name to its payload.
  void variant(std::string_view name) {
    map(1);
    text(name);
  }
  // The buffer is moved out, so a writer makes one document and is not written to after this.
  std::string take() { return std::move(bytes_); }

 private:
  void head(unsigned fix, unsigned wide, std::uint32_t size) {
    if (size < 16) {
      bytes_.push_back(static_cast<char>(fix | size));
    } else {
      bytes_.push_back(static_cast<char>(wide));
      big_endian(size, 4);
    }
  }
  void big_endian(std::uint64_t value, int width) {
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
      bytes_.push_back(static_cast<char>((value >> shift) & 0xff));
  }
  std::string bytes_;
};

// The schema row holds the six columns of the schema list, here each an empty Vector.
void write_empty_schema_row(MsgpackWriter& out) {
  // The row is [data, count]: six Vector cells, then a count of 0.
  out.array(2);
  out.array(6);
  for (int column = 0; column < 6; ++column) {
    out.variant("Vector");
    out.array(0);
  }
  out.int64(0);
}

// A DataSet {column_names, rows} with each Row {data, count}, in their array forms.
std::string msgpack_data_set(const BatchSource& source, std::uint32_t batch) {
  // The schema row is counted among the rows: a first batch of 3 rows opens an array of 4.
  const bool with_schema_row = batch == 0 && source.rows > 0;
  MsgpackWriter out;
  out.array(2);
  out.array(std::size(kColumns));
  for (const char* column : kColumns) out.text(column);
  out.array(source.rows + (with_schema_row ? 1 : 0));
  const std::uint64_t first = first_id_of(source, batch);
  for (std::uint64_t id = first; id < first + source.rows; ++id) {
    const GeneratedRow generated = row_of(id);
    out.array(2);
    out.array(4);
    out.variant("Int64");
    out.int64(static_cast<std::int64_t>(generated.id));
    out.variant("String");
    out.text(generated.name);
    out.variant("Double");
    out.float64(generated.score);
    out.variant("Timestamp");
    out.int64(generated.ts);
    out.int64(0);
  }
  if (with_schema_row) write_empty_schema_row(out);
  return out.take();
}

// The ValueType list of the Arrow columns, as the response's metadata carries it.
std::string arrow_column_hints() {
  MsgpackWriter out;
  out.array(4);
  // This order matches kColumns and the variants written for each MessagePack row.
  for (const char* hint : {"int64", "string", "double", "timestamp"}) out.text(hint);
  return out.take();
}

}  // namespace

std::string generated_batch(const BatchSource& source, std::uint32_t batch, std::int32_t state,
                            std::uint64_t stmt_id) {
  query::ClientResponse response;
  response.set_state(state);
  response.set_stmt_id(stmt_id);
  switch (source.encoding) {
    case BatchEncoding::Protobuf:
      add_protobuf_data_set(source, batch, response);
      break;
    case BatchEncoding::MessagePack:
      response.set_data(msgpack_data_set(source, batch));
      break;
    case BatchEncoding::Arrow:
      response.set_data(source.arrow_file);
      // When the source has its own metadata, it is used in place of the fixed hints.
      response.set_meta(source.arrow_meta ? *source.arrow_meta : arrow_column_hints());
      break;
  }
  return response.SerializeAsString();
}

std::vector<Answer> generated_batches(const BatchSource& source, std::uint32_t count) {
  constexpr std::uint64_t kStatementId = 77;
  std::vector<Answer> answers;
  answers.reserve(count);
  for (std::uint32_t batch = 0; batch < count; ++batch) {
    // Only the last batch gets state 3: for 3 batches the states are 1, 1, 3, and a count of 0
    // gives no answers.
    std::int32_t state = batch + 1 == count ? 3 : 1;
    answers.push_back(reply(generated_batch(source, batch, state, kStatementId)));
  }
  return answers;
}

TextMessage message_from_text(const std::string& method, const std::string& text) {
  std::unique_ptr<google::protobuf::Message> message;
  if (method == kLoginMethod) message = std::make_unique<query::LoginResponse>();
  if (method == kQueryMethod) message = std::make_unique<query::ClientResponse>();
  if (method == kLogoutMethod) message = std::make_unique<query::LogoutResponse>();
  // No message was made, so the method is none of the three rpcs.
  if (!message) return {{}, "text needs the login, query or logout rpc"};
  CollectedErrors errors;
  google::protobuf::TextFormat::Parser parser;
  parser.RecordErrorsTo(&errors);
  if (!parser.ParseFromString(text, message.get()))
    return {{}, "not a " + message->GetTypeName() + " in text format: " + errors.first};
  // On success the error text is left empty.
  return {message->SerializeAsString(), {}};
}

}  // namespace velmoran::fake
