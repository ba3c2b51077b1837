#include "common/data_type/arrow_types/arrow_ipc_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <utility>

#include "common/data_type/arrow_types/arrow_ipc_internal.h"
#include "common/data_type/arrow_types/arrow_little_endian.h"

namespace velmoran {
namespace {

namespace fb = arrow_ipc;
using Bytes = std::span<const std::uint8_t>;

constexpr std::string_view kMagic = "ARROW1";
constexpr std::size_t kPaddedMagic = 8;
constexpr std::size_t kTrailer = 4 + kMagic.size();  // footer length, magic
constexpr std::uint32_t kContinuation = 0xFFFFFFFF;
// The verifier visits a table once for each offset it follows to it, and every offset of a
// flatbuffer takes 4 bytes of its own (the verifier checks their alignment): one whose tables
// are each referred to once is verified within a visit for every 4 of its bytes, however many
// fields a schema has. Only one that refers to its tables again and again (which no writer
// does) needs more, and the limit keeps it from multiplying the verifier's work, and the
// reader's walks over the schema's fields, which visit no more tables than the verifier did.
// A flatbuffer refused at the limit is verified again with four times as many visits, so
// that the refusal says it shares its tables where it does, and not that it is damaged.
constexpr std::size_t kBytesPerTableVisit = sizeof(flatbuffers::uoffset_t);
constexpr std::size_t kSharedTablesLook = 4;
// Types nest at most kArrowNestingLimit levels of fields, each a table with one of its type
// below it, under the footer's or the message's few tables: a fixed depth, which bounds the
// verifier's recursion rather than its work.
constexpr flatbuffers::uoffset_t kMaxFlatbufferDepth = kArrowNestingLimit + 16;

bool has_magic(Bytes bytes) {
  return bytes.size() >= kMagic.size() &&
         std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) == 0;
}

// A flatbuffer copied to storage aligned for its widest scalar: the file gives no alignment
// we may rely on, and the generated accessors read scalars in place.
class AlignedFlatbuffer {
 public:
  AlignedFlatbuffer(Bytes bytes, std::pmr::memory_resource* resource)
      : words_((bytes.size() + 7) / 8, resource), size_(bytes.size()) {
    if (!bytes.empty()) std::memcpy(words_.data(), bytes.data(), bytes.size());
  }

  // The root table, or why the bytes are not a flatbuffer of it that the reader takes, named
  // by what `label` gives ("the footer"), which is called only then.
  template <typename Table, typename Label>
  TextResult<const Table*> verified_root(const Label& label) const {
    const std::size_t visits = size_ / kBytesPerTableVisit;
    if (verifies<Table>(visits)) return flatbuffers::GetRoot<Table>(data());
    if (visits > 0 && verifies<Table>(kSharedTablesLook * visits)) {
      return TextFailure::failure(
          "{} refers to its tables more often than its {} bytes allow: verifying it visits more "
          "than {} tables",
          label(), size_, visits);
    }
    return TextFailure::failure("{} is not a valid flatbuffer", label());
  }

 private:
  template <typename Table>
  bool verifies(std::size_t max_tables) const {
    flatbuffers::Verifier::Options options;
    options.max_depth = kMaxFlatbufferDepth;
    options.max_tables = static_cast<flatbuffers::uoffset_t>(
        std::min<std::size_t>(max_tables, std::numeric_limits<flatbuffers::uoffset_t>::max()));
    flatbuffers::Verifier verifier(data(), size_, options);
    return size_ >= sizeof(flatbuffers::uoffset_t) && verifier.VerifyBuffer<Table>(nullptr);
  }

  const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(words_.data()); }

  std::pmr::vector<std::uint64_t> words_;
  std::size_t size_;
};

struct Footer {
  AlignedFlatbuffer buffer;
  const fb::Footer* footer;
};

TextResult<Footer> read_footer(Bytes file, ArrowMemoryAccount& account) {
  if (file.size() < kPaddedMagic + kTrailer || !has_magic(file)) {
    return TextFailure::failure("the data does not start with the Arrow file magic");
  }
  if (!has_magic(file.subspan(file.size() - kMagic.size()))) {
    return TextFailure::failure("the data does not end with the Arrow file magic");
  }
  const std::int32_t length =
      load_little_endian<std::int32_t>(file.data() + file.size() - kTrailer);
  const std::size_t room = file.size() - kTrailer - kPaddedMagic;
  if (length <= 0 || static_cast<std::size_t>(length) > room) {
    return TextFailure::failure("the footer length {} does not fit the {} bytes of the file",
                                length, file.size());
  }
  const ArrowAccountScope step(account, {"the footer", {}});
  Footer footer{
      AlignedFlatbuffer(file.subspan(file.size() - kTrailer - static_cast<std::size_t>(length),
                                     static_cast<std::size_t>(length)),
                        &account),
      nullptr};
  TRY_ASSIGN(footer.footer, footer.buffer.verified_root<fb::Footer>([] { return "the footer"; }));
  if (footer.footer->schema() == nullptr) return TextFailure::failure("the footer has no schema");
  return footer;
}

// A message at a block: the continuation word and the metadata length (or, in the framing of
// old writers, the length alone), the Message flatbuffer, then the body.
struct BlockMessage {
  AlignedFlatbuffer buffer;
  const fb::Message* message;
  Bytes body;
};

TextResult<BlockMessage> read_block(Bytes file, const fb::Block& block, std::size_t index,
                                    ArrowMemoryAccount& account) {
  const std::int64_t offset = block.offset();
  const std::int64_t meta_length = block.meta_data_length();
  const std::int64_t body_length = block.body_length();
  const std::uint64_t end = file.size() - kTrailer;
  if (offset < static_cast<std::int64_t>(kPaddedMagic) || meta_length < 8 || body_length < 0 ||
      static_cast<std::uint64_t>(offset) > end ||
      static_cast<std::uint64_t>(meta_length) > end - static_cast<std::uint64_t>(offset) ||
      static_cast<std::uint64_t>(body_length) >
          end - static_cast<std::uint64_t>(offset) - static_cast<std::uint64_t>(meta_length)) {
    return TextFailure::failure("record batch {} lies outside the file", index);
  }
  const Bytes meta =
      file.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(meta_length));
  std::size_t prefix = 4;
  std::uint32_t length = load_little_endian<std::uint32_t>(meta.data());
  if (length == kContinuation) {
    prefix = 8;
    length = load_little_endian<std::uint32_t>(meta.data() + 4);
  }
  if (length == 0 || length > meta.size() - prefix) {
    return TextFailure::failure(
        "record batch {} has a metadata length of {} in a block of {} bytes", index, length,
        meta.size());
  }
  const ArrowAccountScope step(account, {"the metadata of the record batches", {}});
  BlockMessage message{AlignedFlatbuffer(meta.subspan(prefix, length), &account), nullptr,
                       file.subspan(static_cast<std::size_t>(offset + meta_length),
                                    static_cast<std::size_t>(body_length))};
  TRY_ASSIGN(message.message, message.buffer.verified_root<fb::Message>([index] {
    return fmt::format("the record batch {} message", index);
  }));
  if (message.message->header_as_RecordBatch() == nullptr) {
    return TextFailure::failure("record batch {} is not a record batch message", index);
  }
  if (message.message->body_length() != body_length) {
    return TextFailure::failure("record batch {} announces a body of {} bytes, its block {}", index,
                                message.message->body_length(), body_length);
  }
  return message;
}

// The bytes of the file that a block of the footer spans, or none where its numbers are
// not those of a place in a file (which reading it refuses).
std::optional<ByteRange> block_bytes(const fb::Block& block) {
  const std::int64_t offset = block.offset();
  const std::int64_t meta_length = block.meta_data_length();
  const std::int64_t body_length = block.body_length();
  std::int64_t end = 0;
  if (offset < 0 || meta_length < 0 || body_length < 0 ||
      __builtin_add_overflow(offset, meta_length, &end) ||
      __builtin_add_overflow(end, body_length, &end)) {
    return std::nullopt;
  }
  return ByteRange{static_cast<std::uint64_t>(offset), static_cast<std::uint64_t>(end)};
}

// Each record batch is a block of the file apart from every other: one listed twice, or two
// that share bytes, would have the reader copy and weigh the same message again and again.
TextResult<void> check_blocks_apart(const fb::Footer& footer, ArrowMemoryAccount& account) {
  const auto* blocks = footer.record_batches();
  if (blocks == nullptr) return {};
  struct Placed {
    ByteRange bytes;
    std::size_t index = 0;
  };
  const ArrowAccountScope step(account, {"the footer's blocks", {}});
  std::pmr::vector<Placed> placed(&account);
  placed.reserve(blocks->size());
  for (std::size_t i = 0; i < blocks->size(); ++i) {
    const std::optional<ByteRange> bytes = block_bytes(copied_element<fb::Block>(*blocks, i));
    if (bytes && bytes->size() > 0) placed.push_back({*bytes, i});
  }
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return a.bytes.begin != b.bytes.begin ? a.bytes.begin < b.bytes.begin : a.index < b.index;
  });
  const Placed* reaching = nullptr;  // of the blocks so far, the one that ends last
  for (const Placed& block : placed) {
    if (reaching != nullptr && block.bytes.begin < reaching->bytes.end) {
      const auto [first, second] = std::minmax(reaching->index, block.index);
      if (reaching->bytes.begin == block.bytes.begin && reaching->bytes.end == block.bytes.end) {
        return TextFailure::failure("the footer lists record batch {} again as record batch {}",
                                    first, second);
      }
      return TextFailure::failure("record batches {} and {} share bytes of the file", first,
                                  second);
    }
    if (reaching == nullptr || block.bytes.end > reaching->bytes.end) reaching = &block;
  }
  return {};
}

// A record batch found, its buffers weighed but not yet decompressed.
struct StoredBatch {
  BlockMessage block;
  RecordBatchBuffers buffers;
};

// Every record batch of the file, their announced sizes all taken from one budget first: a
// file that announces more than the budget is refused before any buffer is decompressed.
TextResult<std::pmr::vector<StoredBatch>> stored_batches(Bytes file, const fb::Footer& footer,
                                                         ByteBudget& budget,
                                                         ArrowMemoryAccount& account) {
  TRY(check_blocks_apart(footer, account));
  const auto* blocks = footer.record_batches();
  const std::size_t block_count = blocks == nullptr ? 0 : blocks->size();
  std::pmr::vector<StoredBatch> batches(&account);
  batches.reserve(block_count);
  for (std::size_t i = 0; i < block_count; ++i) {
    TRY_ASSIGN(BlockMessage block,
               read_block(file, copied_element<fb::Block>(*blocks, i), i, account));
    const ArrowAccountScope step(account, {"the buffer lists of the record batches", {}});
    TextResult<RecordBatchBuffers> buffers =
        record_batch_buffers(*block.message->header_as_RecordBatch(), block.body, budget, account);
    if (!buffers.ok()) {
      return TextFailure::failure("record batch {}: {}", i, buffers.error().text());
    }
    batches.push_back(StoredBatch{std::move(block), std::move(buffers).value()});
  }
  return batches;
}

// What the file must keep wherever that is known before its buffers are decompressed, weighed
// against the budget of kept bytes, so that a file past it is refused before it spends it.
TextResult<void> weigh_batches(std::span<const StoredBatch> batches,
                               const SharedArrowFields& fields, std::uint64_t kept_bytes,
                               ArrowMemoryAccount& account) {
  ByteBudget weighed(kept_bytes);
  for (std::size_t i = 0; i < batches.size(); ++i) {
    TextResult<void> weight = weigh_record_batch(*batches[i].block.message->header_as_RecordBatch(),
                                                 fields, batches[i].buffers, weighed, account);
    if (!weight.ok()) return TextFailure::failure("record batch {}: {}", i, weight.error().text());
  }
  return {};
}

using BatchColumns = std::pmr::vector<std::pmr::vector<ArrowArray>>;

// Record batches joined into one column copy what their columns view of the answer, which
// the budget then holds.
TextResult<void> take_joined_views(const BatchColumns& columns, std::span<const ArrowField> fields,
                                   ByteBudget& kept) {
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (columns[c].size() < 2) continue;
    std::uint64_t viewed = 0;
    for (const ArrowArray& part : columns[c]) viewed += viewed_bytes(part);
    if (TextResult<void> left = kept.take(viewed); !left.ok()) {
      return TextFailure::failure(
          "joining its record batches copies {} bytes of the answer into column {}, {}", viewed,
          fields[c].name, left.error().text());
    }
  }
  return {};
}

// The read, whose allocations `account` counts, into `fields` the schema's, which outlive it
// so that a refusal of the account may name their columns; `batch` is the record batch being
// read.
TextResult<ArrowTable> read_file(std::string bytes, ArrowReadLimits limits,
                                 const std::shared_ptr<ArrowMemoryAccount>& account,
                                 SharedArrowFields& fields, std::optional<std::size_t>& batch) {
  account->take(shared_block_bytes<std::string>());
  const auto owner = std::make_shared<const std::string>(std::move(bytes));
  const Bytes file(reinterpret_cast<const std::uint8_t*>(owner->data()), owner->size());
  TRY_ASSIGN(const Footer footer, read_footer(file, *account));
  {
    const ArrowAccountScope step(*account, {"the schema's types", {}});
    TRY_ASSIGN(std::vector<ArrowField> schema,
               fields_from_schema(*footer.footer->schema(), *account));
    account->take(shared_block_bytes<std::vector<ArrowField>>());
    fields = std::make_shared<const std::vector<ArrowField>>(std::move(schema));
  }
  ByteBudget announced(limits.announced_bytes);
  TRY_ASSIGN(const std::pmr::vector<StoredBatch> batches,
             stored_batches(file, *footer.footer, announced, *account));
  TRY(weigh_batches(batches, fields, limits.kept_bytes, *account));
  ByteBudget kept(limits.kept_bytes);
  BatchColumns columns(fields->size(), account.get());
  for (std::size_t i = 0; i < batches.size(); ++i) {
    batch = i;
    TextResult<std::pmr::vector<ArrowArray>> arrays =
        arrays_from_record_batch(*batches[i].block.message->header_as_RecordBatch(), fields,
                                 batches[i].buffers, owner, kept, *account);
    if (!arrays.ok()) return TextFailure::failure("record batch {}: {}", i, arrays.error().text());
    for (std::size_t c = 0; c < arrays->size(); ++c) columns[c].push_back(std::move((*arrays)[c]));
  }
  batch.reset();
  TRY(take_joined_views(columns, *fields, kept));
  ArrowTable table{account, fields, std::pmr::vector<ArrowColumn>(account.get())};
  table.columns.reserve(fields->size());
  for (std::size_t c = 0; c < fields->size(); ++c) {
    const ArrowField& field = (*fields)[c];
    const ArrowAccountScope step(*account, {"the join", field.name});
    table.columns.push_back(ArrowColumn{
        field.name,
        join_arrow_arrays(ArrowTypeRef(std::shared_ptr<const ArrowType>(fields, &field.type)),
                          std::move(columns[c]))});
  }
  return table;
}

}  // namespace

TextResult<ArrowTable> read_arrow_ipc_file(std::string bytes, ArrowReadLimits limits) {
  const auto account = std::make_shared<ArrowMemoryAccount>(limits.held_bytes);
  SharedArrowFields fields;
  std::optional<std::size_t> batch;
  try {
    account->take(shared_block_bytes<ArrowMemoryAccount>());
    return read_file(std::move(bytes), limits, account, fields, batch);
  } catch (const ArrowAccountExceeded& exceeded) {
    // Whatever the read held is let go by now but the fields, whose names the reason shows.
    if (batch) return TextFailure::failure("record batch {}: {}", *batch, exceeded.reason());
    return TextFailure::failure("{}", exceeded.reason());
  }
}

}  // namespace velmoran
