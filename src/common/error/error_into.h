// Conversions of the failures that reach the client from outside (gRPC statuses, the
// transport, the data-frame reader) into ErrorCode. None of them fails.
#pragma once

#include <optional>
#include <string_view>

#include "common/error/error_code.h"
#include "common/error/frame_error.h"
#include "common/error/grpc_status.h"
#include "common/error/transport_error.h"

namespace velmoran {

// Ok for code 0; for code 2 the code its message names; otherwise GrpcStatusError
// "Code = {code}, message = {message}". The message is made valid UTF-8 here.
ErrorCode error_code_from_status(const GrpcStatus& status);

// SchemaNotFound when the text before the first ":" is exactly "SCHEMA_NOT_FOUND", with the
// message from byte 18 on (moved forward to a character boundary, empty when shorter);
// nothing for any other message.
std::optional<ErrorCode> parse_status_message(std::string_view message);

// GrpcTransportError "gRPC error: {kind text}".
ErrorCode error_code_from_transport_error(const TransportError& error);

// DatasetError, ComputeError or IoError by the kind of the failure.
ErrorCode error_code_from_frame_error(const FrameError& error);

}  // namespace velmoran
