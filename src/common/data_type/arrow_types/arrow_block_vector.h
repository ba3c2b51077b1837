// A vector of plain values in one block of bytes from a memory resource: from the reader's
// account, a block that grows in place (see arrow_memory_account.h), so that a buffer joined
// from record batches is the first batch's grown, not a second one beside it; from any other
// resource, one that is copied as it grows. A copy is made in the default resource.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory_resource>
#include <ranges>
#include <span>
#include <type_traits>
#include <utility>

#include "common/data_type/arrow_types/arrow_memory_account.h"

namespace velmoran {

template <typename T>
class BlockVector {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  using value_type = T;

  BlockVector() = default;
  explicit BlockVector(std::pmr::memory_resource* resource)
      : resource_(resource), account_(dynamic_cast<ArrowMemoryAccount*>(resource)) {}
  BlockVector(std::initializer_list<T> items) { append(std::span<const T>(items)); }
  explicit BlockVector(std::span<const T> items) { append(items); }
  BlockVector(const BlockVector& other) { append(other.span()); }
  BlockVector(BlockVector&& other) noexcept { take(other); }
  // Takes the other's block when it is of `resource`, copies it into one of `resource` if not.
  BlockVector(BlockVector&& other, std::pmr::memory_resource* resource) : BlockVector(resource) {
    if (other.resource_ == resource) {
      take(other);
    } else {
      append(other.span());
    }
  }
  BlockVector& operator=(const BlockVector& other) {
    if (this != &other) {
      clear();
      append(other.span());
    }
    return *this;
  }
  BlockVector& operator=(BlockVector&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~BlockVector() { release(); }

  T* data() { return data_; }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }
  std::span<const T> span() const { return {data_, size_}; }
  std::pmr::memory_resource* resource() const { return resource_; }

  // Room for `count` values in all, grown in place where the block is large.
  void reserve(std::size_t count) {
    if (count > capacity_) reallocate(count);
  }
  void resize(std::size_t count, T value = T{}) {
    reserve(count);
    std::fill(data_ + std::min(size_, count), data_ + count, value);
    size_ = count;
  }
  void assign(std::size_t count, T value) {
    size_ = 0;
    resize(count, value);
  }
  void push_back(T value) {
    if (size_ == capacity_) reallocate(std::max<std::size_t>(16, capacity_ * 2));
    data_[size_++] = value;
  }
  void append(std::span<const T> values) {
    if (values.empty()) return;
    if (capacity_ - size_ < values.size()) reallocate(std::max(size_ + values.size(), capacity_));
    std::memcpy(data_ + size_, values.data(), values.size() * sizeof(T));
    size_ += values.size();
  }
  // Lets go of the block.
  void clear() { release(); }

  friend bool operator==(const BlockVector& a, const BlockVector& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  // The same values as any other range of them.
  template <std::ranges::input_range Range>
    requires(!std::same_as<Range, BlockVector>)
  friend bool operator==(const BlockVector& a, const Range& b) {
    return std::equal(a.begin(), a.end(), std::ranges::begin(b), std::ranges::end(b));
  }

 private:
  void take(BlockVector& other) {
    resource_ = other.resource_;
    account_ = other.account_;
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  void reallocate(std::size_t capacity) {
    if (account_ != nullptr) {
      data_ = static_cast<T*>(
          account_->resize_block(data_, capacity_ * sizeof(T), capacity * sizeof(T)));
    } else {
      T* moved = static_cast<T*>(resource_->allocate(capacity * sizeof(T), alignof(T)));
      if (size_ > 0) std::memcpy(moved, data_, size_ * sizeof(T));
      if (data_ != nullptr) resource_->deallocate(data_, capacity_ * sizeof(T), alignof(T));
      data_ = moved;
    }
    capacity_ = capacity;
  }
  void release() {
    if (data_ != nullptr) {
      if (account_ != nullptr) {
        account_->free_block(data_, capacity_ * sizeof(T));
      } else {
        resource_->deallocate(data_, capacity_ * sizeof(T), alignof(T));
      }
    }
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
  }

  std::pmr::memory_resource* resource_ = std::pmr::get_default_resource();
  ArrowMemoryAccount* account_ = nullptr;  // the resource, when it is the reader's account
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace velmoran
