// The variant names of an enumeration looked up in one step: every value of a result carries
// its kind's name, so comparing it with each name in turn costs more than reading the value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace velmoran {

// A perfect hash of the names, found when the index is built at compile time: a list whose
// names no seed separates fails to compile.
class VariantNameIndex {
 public:
  // `names` (distinct, fewer than 255) must outlive the index.
  consteval explicit VariantNameIndex(std::span<const std::string_view> names) : names_(names) {
    if (names.size() >= kEmpty) throw "too many names for a byte of the slots";
    for (seed_ = 1; seed_ < kSeedTries; ++seed_) {
      if (fill_slots()) return;
    }
    throw "no seed separates these names";
  }

  // The position of `name` in the names, if it is one of them.
  std::optional<std::size_t> find(std::string_view name) const {
    const std::uint8_t slot = slots_[slot_of(seed_, name)];
    if (slot == kEmpty || names_[slot].size() != name.size() || !same_bytes(names_[slot], name)) {
      return std::nullopt;
    }
    return slot;
  }
  constexpr std::span<const std::string_view> names() const { return names_; }

 private:
  static constexpr std::uint8_t kEmpty = 0xff;
  static constexpr std::uint32_t kSeedTries = 4096;
  static constexpr std::size_t kSlotCount = 256;

  // The length and the first, middle and last bytes: the names of one enumeration differ in
  // one of them, and reading them costs the same whatever the length.
  static constexpr std::size_t slot_of(std::uint32_t seed, std::string_view name) {
    std::uint32_t hash = seed;
    const auto mix = [&hash](std::uint32_t part) { hash = (hash ^ part) * 0x01000193u; };
    mix(static_cast<std::uint32_t>(name.size()));
    if (!name.empty()) {
      mix(static_cast<unsigned char>(name.front()));
      mix(static_cast<unsigned char>(name[name.size() / 2]));
      mix(static_cast<unsigned char>(name.back()));
    }
    hash ^= hash >> 15;
    return hash % kSlotCount;
  }

  // Texts of one length compared by two overlapping words each up to 16 bytes, where a call
  // of the library's compare would cost more than the rest of the lookup.
  static bool same_bytes(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size >= 8 && size <= 16) {
      return word<std::uint64_t>(a, 0) == word<std::uint64_t>(b, 0) &&
             word<std::uint64_t>(a, size - 8) == word<std::uint64_t>(b, size - 8);
    }
    if (size >= 4 && size < 8) {
      return word<std::uint32_t>(a, 0) == word<std::uint32_t>(b, 0) &&
             word<std::uint32_t>(a, size - 4) == word<std::uint32_t>(b, size - 4);
    }
    return a == b;
  }

  template <typename Word>
  static Word word(std::string_view text, std::size_t at) {
    Word value;
    std::memcpy(&value, text.data() + at, sizeof value);
    return value;
  }

  constexpr bool fill_slots() {
    slots_.fill(kEmpty);
    for (std::size_t i = 0; i < names_.size(); ++i) {
      std::uint8_t& slot = slots_[slot_of(seed_, names_[i])];
      if (slot != kEmpty) return false;
      slot = static_cast<std::uint8_t>(i);
    }
    return true;
  }

  std::span<const std::string_view> names_;
  std::uint32_t seed_ = 0;
  std::array<std::uint8_t, kSlotCount> slots_{};
};

}  // namespace velmoran
