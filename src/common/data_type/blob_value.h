// Blobs: either the bytes themselves or a locator of a blob whose bytes the value does not carry.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

namespace velmoran {

struct InlineBlobValue {
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const InlineBlobValue&, const InlineBlobValue&) = default;
};

struct BlobLocator {
  std::uint64_t guid = 0;
  friend bool operator==(const BlobLocator&, const BlobLocator&) = default;
};

// Alternatives in variant order: 0 Inline, 1 Locator.
struct BlobValue {
  std::variant<InlineBlobValue, BlobLocator> blob;
  friend bool operator==(const BlobValue&, const BlobValue&) = default;
};

}  // namespace velmoran
