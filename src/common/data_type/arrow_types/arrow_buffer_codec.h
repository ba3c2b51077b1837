// The compressed body buffers of Arrow record batches: an 8-byte little-endian prefix with
// the uncompressed length (-1: the bytes after it are stored raw), then one LZ4 frame or zstd
// stream. Reading the prefix and decompressing are two steps, so that a reader can weigh every
// announced length before it spends anything on one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/text/text_failure.h"

namespace velmoran {

enum class ArrowCodec : std::uint8_t { Lz4Frame, Zstd };

// The codec a record batch names by number: 0 LZ4 frame, 1 zstd; any other is refused.
TextResult<ArrowCodec> arrow_codec(int number);

// What the buffers of one file may decompress to, all together. The prefix is announced by
// the sender, so it is checked against this before anything is allocated, and the output
// grows with what the decompressor really produces.
inline constexpr std::uint64_t kMaxUncompressedFileBytes = std::uint64_t{1} << 30;

class DecompressionBudget {
 public:
  explicit DecompressionBudget(std::uint64_t bytes = kMaxUncompressedFileBytes) : left_(bytes) {}
  // Takes `bytes` from the budget, or fails when fewer are left.
  TextResult<void> take(std::uint64_t bytes);

 private:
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

// The uncompressed bytes of a compressed buffer. Fails when the data does not decompress, or
// decompresses to another length than announced; the output never grows past the announced
// length, nor ahead of what the data really produces.
TextResult<std::vector<std::uint8_t>> decompress_arrow_buffer(ArrowCodec codec,
                                                              const PrefixedArrowBuffer& buffer);

}  // namespace velmoran
