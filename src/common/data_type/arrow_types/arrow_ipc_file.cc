#include "common/data_type/arrow_types/arrow_ipc_file.h"

#include <fmt/format.h>

#include <cstring>
#include <memory>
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
// Far above what any schema or batch header of ours needs; keeps shared sub-tables from
// multiplying the verifier's work.
constexpr flatbuffers::uoffset_t kMaxFlatbufferTables = 100000;

bool has_magic(Bytes bytes) {
  return bytes.size() >= kMagic.size() &&
         std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) == 0;
}

// A flatbuffer copied to storage aligned for its widest scalar: the file gives no alignment
// we may rely on, and the generated accessors read scalars in place.
class AlignedFlatbuffer {
 public:
  explicit AlignedFlatbuffer(Bytes bytes) : words_((bytes.size() + 7) / 8), size_(bytes.size()) {
    if (!bytes.empty()) std::memcpy(words_.data(), bytes.data(), bytes.size());
  }

  template <typename Table>
  TextResult<const Table*> verified_root(std::string_view what) const {
    flatbuffers::Verifier verifier(data(), size_, /*max_depth=*/kArrowNestingLimit + 16,
                                   kMaxFlatbufferTables);
    if (size_ < sizeof(flatbuffers::uoffset_t) || !verifier.VerifyBuffer<Table>(nullptr)) {
      return TextFailure::failure("the {} is not a valid flatbuffer", what);
    }
    return flatbuffers::GetRoot<Table>(data());
  }

 private:
  const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(words_.data()); }

  std::vector<std::uint64_t> words_;
  std::size_t size_;
};

struct Footer {
  AlignedFlatbuffer buffer;
  const fb::Footer* footer;
};

TextResult<Footer> read_footer(Bytes file) {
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
  Footer footer{
      AlignedFlatbuffer(file.subspan(file.size() - kTrailer - static_cast<std::size_t>(length),
                                     static_cast<std::size_t>(length))),
      nullptr};
  TRY_ASSIGN(footer.footer, footer.buffer.verified_root<fb::Footer>("footer"));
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

TextResult<BlockMessage> read_block(Bytes file, const fb::Block& block, std::size_t index) {
  const std::string where = fmt::format("record batch {}", index);
  const std::int64_t offset = block.offset();
  const std::int64_t meta_length = block.meta_data_length();
  const std::int64_t body_length = block.body_length();
  const std::uint64_t end = file.size() - kTrailer;
  if (offset < static_cast<std::int64_t>(kPaddedMagic) || meta_length < 8 || body_length < 0 ||
      static_cast<std::uint64_t>(offset) > end ||
      static_cast<std::uint64_t>(meta_length) > end - static_cast<std::uint64_t>(offset) ||
      static_cast<std::uint64_t>(body_length) >
          end - static_cast<std::uint64_t>(offset) - static_cast<std::uint64_t>(meta_length)) {
    return TextFailure::failure("{} lies outside the file", where);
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
    return TextFailure::failure("{} has a metadata length of {} in a block of {} bytes", where,
                                length, meta.size());
  }
  BlockMessage message{AlignedFlatbuffer(meta.subspan(prefix, length)), nullptr,
                       file.subspan(static_cast<std::size_t>(offset + meta_length),
                                    static_cast<std::size_t>(body_length))};
  TRY_ASSIGN(message.message, message.buffer.verified_root<fb::Message>(where + " message"));
  if (message.message->header_as_RecordBatch() == nullptr) {
    return TextFailure::failure("{} is not a record batch message", where);
  }
  if (message.message->body_length() != body_length) {
    return TextFailure::failure("{} announces a body of {} bytes, its block {}", where,
                                message.message->body_length(), body_length);
  }
  return message;
}

// A record batch found, its buffers weighed but not yet decompressed.
struct StoredBatch {
  BlockMessage block;
  RecordBatchBuffers buffers;
};

// Every record batch of the file, their announced sizes all taken from one budget first: a
// file that announces more than the budget is refused before any buffer is decompressed.
TextResult<std::vector<StoredBatch>> stored_batches(Bytes file, const fb::Footer& footer,
                                                    ByteBudget& budget) {
  const auto* blocks = footer.record_batches();
  const std::size_t block_count = blocks == nullptr ? 0 : blocks->size();
  std::vector<StoredBatch> batches;
  batches.reserve(block_count);
  for (std::size_t i = 0; i < block_count; ++i) {
    TRY_ASSIGN(BlockMessage block, read_block(file, copied_element<fb::Block>(*blocks, i), i));
    TextResult<RecordBatchBuffers> buffers =
        record_batch_buffers(*block.message->header_as_RecordBatch(), block.body, budget);
    if (!buffers.ok()) {
      return TextFailure::failure("record batch {}: {}", i, buffers.error().text());
    }
    batches.push_back(StoredBatch{std::move(block), std::move(buffers).value()});
  }
  return batches;
}

// What the file must keep wherever that is known before its buffers are decompressed, weighed
// against the budget of kept bytes, so that a file past it is refused before it spends it.
TextResult<void> weigh_batches(const std::vector<StoredBatch>& batches,
                               std::span<const ArrowField> fields, std::uint64_t kept_bytes) {
  ByteBudget weighed(kept_bytes);
  for (std::size_t i = 0; i < batches.size(); ++i) {
    TextResult<void> weight = weigh_record_batch(*batches[i].block.message->header_as_RecordBatch(),
                                                 fields, batches[i].buffers, weighed);
    if (!weight.ok()) return TextFailure::failure("record batch {}: {}", i, weight.error().text());
  }
  return {};
}

// Record batches joined into one column copy what their columns view of the answer, which
// the budget then holds.
TextResult<void> take_joined_views(const std::vector<std::vector<ArrowArray>>& columns,
                                   std::span<const ArrowField> fields, ByteBudget& kept) {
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

}  // namespace

TextResult<ArrowTable> read_arrow_ipc_file(std::string bytes, ArrowReadLimits limits) {
  const auto owner = std::make_shared<const std::string>(std::move(bytes));
  const Bytes file(reinterpret_cast<const std::uint8_t*>(owner->data()), owner->size());
  TRY_ASSIGN(const Footer footer, read_footer(file));
  TRY_ASSIGN(const std::vector<ArrowField> fields, fields_from_schema(*footer.footer->schema()));
  ByteBudget announced(limits.announced_bytes);
  TRY_ASSIGN(const std::vector<StoredBatch> batches,
             stored_batches(file, *footer.footer, announced));
  TRY(weigh_batches(batches, fields, limits.kept_bytes));
  ByteBudget kept(limits.kept_bytes);
  std::vector<std::vector<ArrowArray>> columns(fields.size());
  for (std::size_t i = 0; i < batches.size(); ++i) {
    TextResult<std::vector<ArrowArray>> arrays =
        arrays_from_record_batch(*batches[i].block.message->header_as_RecordBatch(), fields,
                                 batches[i].buffers, owner, kept);
    if (!arrays.ok()) return TextFailure::failure("record batch {}: {}", i, arrays.error().text());
    for (std::size_t c = 0; c < arrays->size(); ++c) columns[c].push_back(std::move((*arrays)[c]));
  }
  TRY(take_joined_views(columns, fields, kept));
  ArrowTable table;
  for (std::size_t c = 0; c < fields.size(); ++c) {
    table.columns.push_back(
        ArrowColumn{fields[c].name, join_arrow_arrays(fields[c].type, std::move(columns[c]))});
  }
  return table;
}

}  // namespace velmoran
