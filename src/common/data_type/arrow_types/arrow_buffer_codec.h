// The compressed body buffers of Arrow record batches: an 8-byte little-endian prefix with
// the uncompressed length (-1: the bytes after it are stored raw), then one LZ4 frame or zstd
// stream. Reading the prefix and decompressing are two steps, so that a reader can weigh every
// announced length before it spends anything on one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/data_type/arrow_types/arrow_block_vector.h"
#include "common/data_type/arrow_types/arrow_memory_account.h"
#include "common/text/text_failure.h"

namespace velmoran {

enum class ArrowCodec : std::uint8_t { Lz4Frame, Zstd };

// The codec a record batch names by number: 0 LZ4 frame, 1 zstd; any other is refused.
TextResult<ArrowCodec> arrow_codec(int number);

// What the compressed buffers of one file may announce, all together. Each announced byte is
// decompressed, kept or not, so this bounds the decompressors' work; it is weighed before
// anything is decompressed.
inline constexpr std::uint64_t kMaxAnnouncedFileBytes = std::uint64_t{4} << 30;
// What the reader may hold for one file beside the file's own bytes, everything included: the
// limit of its account (arrow_memory_account.h), from which all it allocates for the file is
// taken. Before that, what its columns keep is weighed against a budget of the same size, as
// an early refusal that costs nothing: the bytes of compressed buffers that their columns' rows
// use, and, whatever the buffer, what is held beside them (validity and Boolean values a byte a
// row, offsets widened to 8 bytes, the places of views and the bytes inline ones hold, the
// reader's lists of where kept things lie, raw bytes gathered or copied to join record
// batches). What follows from the rows alone is weighed for the whole file before anything
// else is decompressed, the rest before each buffer is.
inline constexpr std::uint64_t kMaxKeptFileBytes = std::uint64_t{1} << 30;

// A number of bytes that may be spent only once, in parts, up to its limit.
class ByteBudget {
 public:
  explicit ByteBudget(std::uint64_t limit) : limit_(limit), left_(limit) {}
  // Takes `bytes` from the budget, or fails, saying how many were left, when fewer are.
  TextResult<void> take(std::uint64_t bytes);

 private:
  std::uint64_t limit_;
  std::uint64_t left_;
};

// One body buffer of a compressed record batch with its prefix read.
struct PrefixedArrowBuffer {
  // The bytes after the prefix: a frame to decompress, or the buffer itself.
  std::span<const std::uint8_t> bytes;
  // What the buffer holds uncompressed: announced by the prefix, or the size of `bytes`.
  std::uint64_t uncompressed_size = 0;
  // False for an empty buffer and for one stored raw.
  bool compressed = false;
};

// Reads the prefix of one stored buffer; decompresses nothing. Fails when the prefix is
// missing or negative other than -1.
TextResult<PrefixedArrowBuffer> read_arrow_buffer_prefix(std::span<const std::uint8_t> stored);

// Sees every byte of a buffer once, in order, as it streams through decompression (or, stored
// raw, at once): the checks that need the whole buffer run there, whatever of it is kept.
class BufferWatch {
 public:
  virtual void see(std::span<const std::uint8_t> bytes) = 0;

 protected:
  ~BufferWatch() = default;
};

// The bytes [begin, end) of a buffer.
struct ByteRange {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;

  std::uint64_t size() const { return end - begin; }
};

// Ranges of a buffer, ascending and apart, handed out one at a time: a buffer may keep
// millions, which a list would hold twice.
class RangeSource {
 public:
  virtual ~RangeSource() = default;
  // The next range, or none after the last.
  virtual std::optional<ByteRange> next() = 0;
};

// The `kept_bytes` of the ranges of `keep` out of a compressed buffer, one range after the
// other: ranges within the announced length. The data is decompressed to its end all the same,
// what lies outside `keep` into a small window that is dropped, so that data that does not
// decompress, or not to the announced length, fails alike wherever the fault lies. The output
// is allocated once, for the kept bytes, and filled only as far as the data really produces
// them. `watch`, when given, sees all of the output. The output, the window and the
// decompressor's own memory (its window, as large as the frame asks) come from `account`,
// which throws ArrowAccountExceeded past its limit.
TextResult<BlockVector<std::uint8_t>> decompress_arrow_buffer(
    ArrowCodec codec, const PrefixedArrowBuffer& buffer, RangeSource& keep,
    std::uint64_t kept_bytes, ArrowMemoryAccount& account, BufferWatch* watch = nullptr);

}  // namespace velmoran
