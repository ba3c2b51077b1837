// An owned, deep-copying heap cell for message payloads: it lets a oneof hold a message
// that holds values again, and keeps every value small whatever its payload.
#pragma once

#include <memory>
#include <utility>

namespace velmoran {

template <typename T>
class Box {
 public:
  Box() : cell_(std::make_unique<T>()) {}
  Box(T value) : cell_(std::make_unique<T>(std::move(value))) {}
  Box(const Box& other) : cell_(other.cell_ ? std::make_unique<T>(*other.cell_) : nullptr) {}
  // A moved-from box is empty and may only be assigned to or destroyed.
  Box(Box&& other) noexcept = default;
  Box& operator=(const Box& other) {
    if (this != &other) *this = Box(other);
    return *this;
  }
  Box& operator=(Box&& other) noexcept = default;
  ~Box() = default;

  T& operator*() { return *cell_; }
  const T& operator*() const { return *cell_; }
  T* operator->() { return cell_.get(); }
  const T* operator->() const { return cell_.get(); }

  friend bool operator==(const Box& a, const Box& b) {
    if (!a.cell_ || !b.cell_) return a.cell_ == b.cell_;
    return *a.cell_ == *b.cell_;
  }

 private:
  std::unique_ptr<T> cell_;
};

}  // namespace velmoran
