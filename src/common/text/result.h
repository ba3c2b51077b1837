// A value or the reason there is none. Failures travel as values through every layer;
// only the immediate stop of the program is an exception.
#pragma once

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace velmoran {

class ErrorCode;  // defined in common/error; the default error of every layer above text

// Wraps an error so that a Result can be built from it even when T and E are alike.
template <typename E>
struct Failure {
  E error;
};

template <typename E>
Failure<std::decay_t<E>> fail(E&& error) {
  return Failure<std::decay_t<E>>{std::forward<E>(error)};
}

template <typename T, typename E = ErrorCode>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <typename U, typename = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                                    !std::is_same_v<std::decay_t<U>, Result> &&
                                                    !std::is_same_v<std::decay_t<U>, T>>>
  Result(U&& value) : state_(std::in_place_index<0>, T(std::forward<U>(value))) {}
  template <typename G>
  Result(Failure<G> failure) : state_(std::in_place_index<1>, E(std::move(failure.error))) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return assert(ok()), std::get<0>(state_); }
  const T& value() const& { return assert(ok()), std::get<0>(state_); }
  T&& value() && { return assert(ok()), std::get<0>(std::move(state_)); }

  E& error() & { return assert(!ok()), std::get<1>(state_); }
  const E& error() const& { return assert(!ok()), std::get<1>(state_); }
  E&& error() && { return assert(!ok()), std::get<1>(std::move(state_)); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, E> state_;
};

template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  Result() = default;
  template <typename G>
  Result(Failure<G> failure) : error_(std::in_place, E(std::move(failure.error))) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  E& error() & { return assert(!ok()), *error_; }
  const E& error() const& { return assert(!ok()), *error_; }
  E&& error() && { return assert(!ok()), std::move(*error_); }

 private:
  std::optional<E> error_;
};

}  // namespace velmoran

#define VELMORAN_CONCAT_INNER(a, b) a##b
#define VELMORAN_CONCAT(a, b) VELMORAN_CONCAT_INNER(a, b)

// Returns the failure of `expr` from the enclosing function.
#define TRY(expr)                                                       \
  do {                                                                  \
    auto&& velmoran_try_result_ = (expr);                               \
    if (!velmoran_try_result_.ok())                                     \
      return ::velmoran::fail(std::move(velmoran_try_result_).error()); \
  } while (false)

// Declares or assigns `lhs` from the value of `expr`, or returns its failure. It expands to
// several statements, not one: never use it as the body of an unbraced if, else or loop. The
// hidden temporary is named by __COUNTER__, so two on one line do not collide.
#define TRY_ASSIGN(lhs, expr) \
  TRY_ASSIGN_IMPL(VELMORAN_CONCAT(velmoran_try_, __COUNTER__), lhs, expr)
#define TRY_ASSIGN_IMPL(tmp, lhs, expr)                           \
  auto tmp = (expr);                                              \
  if (!tmp.ok()) return ::velmoran::fail(std::move(tmp).error()); \
  lhs = std::move(tmp).value()
