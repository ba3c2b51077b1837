// How a statement failed: its code, and whether that failure is on the output already.
#pragma once

#include <utility>

#include "common/error/error_code.h"
#include "common/text/result.h"

namespace velmoran {

// A failed call has told its failure as the query's "error:" line; a failure met inside the
// client (its budget, the row bound, a batch that does not read) is told by no one yet. Only
// the step that writes the line knows it was written, so the fact travels with the code.
struct StatementFailure {
  // Untold unless said: so fails every step inside the client, whose codes convert to it.
  explicit StatementFailure(ErrorCode failed, bool was_told = false)
      : code(std::move(failed)), told(was_told) {}

  ErrorCode code;
  bool told;
};

// The result of a step that tells none of its failures.
template <typename T>
Result<T, StatementFailure> untold(Result<T> result) {
  if (!result.ok()) return fail(StatementFailure(std::move(result).error()));
  return std::move(result).value();
}

// The result with its failure's code alone, as client_query and show_batch give it.
template <typename T>
Result<T> with_code_alone(Result<T, StatementFailure> result) {
  if (!result.ok()) return fail(std::move(result).error().code);
  return std::move(result).value();
}

}  // namespace velmoran
