// The compressed body buffers of Arrow record batches: an 8-byte little-endian prefix with
// the uncompressed length (-1: the bytes after it are stored raw), then one LZ4 frame or zstd
// stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/text/result.h"

namespace velmoran {

enum class ArrowCodec : std::uint8_t { Lz4Frame, Zstd };

// What the buffers of one file may decompress to, all together. The prefix is announced by
// the sender, so it is checked against this before anything is allocated, and the output
// grows with what the decompressor really produces.
inline constexpr std::uint64_t kMaxUncompressedFileBytes = std::uint64_t{1} << 30;

class DecompressionBudget {
 public:
  explicit DecompressionBudget(std::uint64_t bytes = kMaxUncompressedFileBytes) : left_(bytes) {}
  // Takes `bytes` from the budget, or fails when fewer are left.
  Result<void, std::string> take(std::uint64_t bytes);

 private:
  std::uint64_t left_;
};

// The uncompressed bytes of one stored buffer (prefix included; an empty buffer stays empty).
// Fails when the prefix is missing or negative, the announced length is over the budget, the
// data does not decompress, or it decompresses to another length than announced.
Result<std::vector<std::uint8_t>, std::string> decompress_arrow_buffer(
    ArrowCodec codec, std::span<const std::uint8_t> stored, DecompressionBudget& budget);

}  // namespace velmoran
