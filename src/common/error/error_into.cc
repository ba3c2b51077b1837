#include "common/error/error_into.h"

#include <fmt/format.h>

#include <string>

#include "common/text/debug_escape.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

constexpr std::string_view kSchemaNotFoundWord = "SCHEMA_NOT_FOUND";
// The code word, the colon and the blank of ": ".
constexpr std::size_t kSchemaNotFoundCut = kSchemaNotFoundWord.size() + 2;

// The message after the code word. The cut is by bytes, as the server writes the word;
// a cut that falls inside a character moves on to the next one so that no half character
// is kept.
std::string schema_not_found_message(std::string_view message) {
  if (message.size() <= kSchemaNotFoundCut) return {};
  std::size_t start = kSchemaNotFoundCut;
  while (start < message.size() && is_utf8_continuation_byte(message[start])) ++start;
  return utf8_lossy(message.substr(start));
}

ErrorCode grpc_status_error(int code, std::string_view message) {
  return ErrorCode::GrpcStatusError(fmt::format("Code = {}, message = {}", code, message));
}

std::string frame_message(const FrameError& error) {
  return error.message().value_or(std::string());
}

ErrorCode dataset_error(std::string_view prefix, const FrameError& error) {
  return ErrorCode::DatasetError(fmt::format("{}: {}", prefix, frame_message(error)));
}

std::string io_message(const FrameError& error) {
  std::string message = "error: " + error.io_error() + ", message: ";
  append_debug_optional_quoted(message, error.message());
  return message;
}

std::string context_message(const FrameError& error) {
  std::string message = "error: ";
  append_frame_error_debug(message, *error.inner());
  message.append(", message: ");
  append_debug_quoted(message, frame_message(error));
  return message;
}

ErrorCode convert_frame_error(const FrameError& error) {
  switch (error.kind()) {
    case FrameErrorKind::ColumnNotFound:
      return dataset_error("column not found", error);
    case FrameErrorKind::ComputeError:
    case FrameErrorKind::Duplicate:
    case FrameErrorKind::InvalidOperation:
      return ErrorCode::ComputeError(frame_message(error));
    case FrameErrorKind::Io:
      return ErrorCode::IoError(io_message(error));
    case FrameErrorKind::NoData:
      return dataset_error("no data", error);
    case FrameErrorKind::OutOfBounds:
      return dataset_error("out of bounds", error);
    case FrameErrorKind::SchemaFieldNotFound:
      return dataset_error("schema field not found", error);
    case FrameErrorKind::SchemaMismatch:
      return dataset_error("schema mismatch", error);
    case FrameErrorKind::ShapeMismatch:
      return dataset_error("shape mismatch", error);
    case FrameErrorKind::StringCacheMismatch:
      return dataset_error("string cache mismatch", error);
    case FrameErrorKind::StructFieldNotFound:
      return dataset_error("struct column field not found", error);
    case FrameErrorKind::Context:
      return ErrorCode::DatasetError(context_message(error));
  }
  return ErrorCode::DatasetError(frame_message(error));
}

}  // namespace

ErrorCode error_code_from_status(const GrpcStatus& status) {
  if (status.code == kGrpcStatusOk) {
    return ErrorCode::Ok("The operation completed successfully");
  }
  // The code word is cut off by the server's bytes, before any repair could move them.
  if (status.code == kGrpcStatusUnknown) {
    if (std::optional<ErrorCode> named = parse_status_message(status.message)) {
      return *std::move(named);
    }
  }
  return grpc_status_error(status.code, utf8_lossy(status.message));
}

std::optional<ErrorCode> parse_status_message(std::string_view message) {
  const std::string_view first_piece = message.substr(0, message.find(':'));
  if (first_piece != kSchemaNotFoundWord) return std::nullopt;
  return ErrorCode::SchemaNotFound(schema_not_found_message(message));
}

ErrorCode error_code_from_transport_error(const TransportError& error) {
  return ErrorCode::GrpcTransportError(
      fmt::format("gRPC error: {}", transport_error_text(error.kind)));
}

ErrorCode error_code_from_frame_error(const FrameError& error) {
  // The messages quote column names and values that come from the server.
  const ErrorCode code = convert_frame_error(error);
  return ErrorCode(code.kind(), utf8_lossy(code.message()));
}

}  // namespace velmoran
