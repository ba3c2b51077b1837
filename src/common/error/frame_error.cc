/*
 * Builds FrameError values through one factory per kind and writes their diagnostic text. A
 * Context holds its inner error through a shared pointer, so copies share the chain. The
 * destructor releases the links one by one. The debug writer walks the chain in a loop: it writes
 * every opening prefix, then the leaf, then the closing messages from innermost to outermost.
 */
#include "common/error/frame_error.h"

#include <string_view>
#include <utility>
#include <vector>

#include "common/text/debug_escape.h"

namespace velmoran {
namespace {

// Names equal to the enumerators; "Unknown" is reached only by a value outside them.
std::string_view kind_name(FrameErrorKind kind) {
  switch (kind) {
    case FrameErrorKind::ColumnNotFound:
      return "ColumnNotFound";
    case FrameErrorKind::ComputeError:
      return "ComputeError";
    case FrameErrorKind::Duplicate:
      return "Duplicate";
    case FrameErrorKind::InvalidOperation:
      return "InvalidOperation";
    case FrameErrorKind::Io:
      return "Io";
    case FrameErrorKind::NoData:
      return "NoData";
    case FrameErrorKind::OutOfBounds:
      return "OutOfBounds";
    case FrameErrorKind::SchemaFieldNotFound:
      return "SchemaFieldNotFound";
    case FrameErrorKind::SchemaMismatch:
      return "SchemaMismatch";
    case FrameErrorKind::ShapeMismatch:
      return "ShapeMismatch";
    case FrameErrorKind::StringCacheMismatch:
      return "StringCacheMismatch";
    case FrameErrorKind::StructFieldNotFound:
      return "StructFieldNotFound";
    case FrameErrorKind::Context:
      return "Context";
  }
  return "Unknown";
}

// Writes the kind with its quoted text. Only Io uses the braced form, which holds both its
// operating-system text and its optional message, e.g. Io { error: "gone", msg: None }.
void append_leaf_debug(std::string& out, const FrameError& error) {
  out.append(kind_name(error.kind()));
  if (error.kind() == FrameErrorKind::Io) {
    out.append(" { error: ");
    append_debug_quoted(out, error.io_error());
    out.append(", msg: ");
    append_debug_optional_quoted(out, error.message());
    out.append(" }");
    return;
  }
  out.push_back('(');
  // A missing message prints as the empty quoted string.
  append_debug_quoted(out, error.message().value_or(std::string()));
  out.push_back(')');
}

}  // namespace

FrameError::FrameError(FrameErrorKind kind, std::optional<std::string> message)
    : kind_(kind), message_(std::move(message)) {}

// After the swaps the replaced contents sit in `other`, whose destructor releases any chain link
// by link when the call returns.
FrameError& FrameError::operator=(FrameError other) noexcept {
  std::swap(kind_, other.kind_);
  message_.swap(other.message_);
  io_error_.swap(other.io_error_);
  inner_.swap(other.inner_);
  return *this;
}

FrameError::~FrameError() {
  // Each step takes the next link out of a context that only this chain holds, so that the
  // context is released with nothing left below it; a link shared with a copy stays.
  std::shared_ptr<FrameError> next = std::move(inner_);
  while (next && next.use_count() == 1) next = std::move(next->inner_);
}

// Each plain-kind factory sets only the kind and message; io_error stays empty and inner stays
// null.
#define VELMORAN_FRAME_ERROR_FACTORY(kind)                       \
  FrameError FrameError::kind(std::string message) {             \
    return FrameError(FrameErrorKind::kind, std::move(message)); \
  }
VELMORAN_FRAME_ERROR_FACTORY(ColumnNotFound)
VELMORAN_FRAME_ERROR_FACTORY(ComputeError)
VELMORAN_FRAME_ERROR_FACTORY(Duplicate)
VELMORAN_FRAME_ERROR_FACTORY(InvalidOperation)
VELMORAN_FRAME_ERROR_FACTORY(NoData)
VELMORAN_FRAME_ERROR_FACTORY(OutOfBounds)
VELMORAN_FRAME_ERROR_FACTORY(SchemaFieldNotFound)
VELMORAN_FRAME_ERROR_FACTORY(SchemaMismatch)
VELMORAN_FRAME_ERROR_FACTORY(ShapeMismatch)
VELMORAN_FRAME_ERROR_FACTORY(StringCacheMismatch)
VELMORAN_FRAME_ERROR_FACTORY(StructFieldNotFound)
#undef VELMORAN_FRAME_ERROR_FACTORY

FrameError FrameError::Io(std::string io_error, std::optional<std::string> message) {
  FrameError error(FrameErrorKind::Io, std::move(message));
  error.io_error_ = std::move(io_error);
  return error;
}

// The inner error moves into a new node, which this context alone owns until the context is
// copied.
FrameError FrameError::Context(FrameError inner, std::string message) {
  FrameError error(FrameErrorKind::Context, std::move(message));
  error.inner_ = std::make_shared<FrameError>(std::move(inner));
  return error;
}

// Example: Context(Context(NoData("x"), "b"), "a") pushes the outer two contexts, writes "Context
// { error: " twice and then NoData("x"). It then closes the inner context first, giving Context {
// error: Context { error: NoData("x"), msg: "b" }, msg: "a" }.
void append_frame_error_debug(std::string& out, const FrameError& error) {
  // Contexts nest without a bound of their own, so the chain is walked, not recursed.
  std::vector<const FrameError*> contexts;
  const FrameError* innermost = &error;
  while (const FrameError* inner = innermost->inner()) {
    contexts.push_back(innermost);
    out.append("Context { error: ");
    innermost = inner;
  }
  append_leaf_debug(out, *innermost);
  // The contexts are closed in reverse order because the last one pushed is the innermost, whose
  // brace must close first.
  for (auto context = contexts.rbegin(); context != contexts.rend(); ++context) {
    out.append(", msg: ");
    append_debug_quoted(out, (*context)->message().value_or(std::string()));
    out.append(" }");
  }
}

std::string frame_error_debug(const FrameError& error) {
  std::string out;
  append_frame_error_debug(out, error);
  return out;
}

}  // namespace velmoran
