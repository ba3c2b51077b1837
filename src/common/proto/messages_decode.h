// Decoding of the answers of `query.QueryService`, each from the bytes of one received
// gRPC message. Unknown fields are skipped; a failure delivers nothing of the message.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/codec/protobuf_decode_failure.h"
#include "common/proto/messages_query.h"

namespace velmoran {

DecodeResult<LoginResponse> decode_login_response(std::string_view bytes);
// The message is checked wherever it stands, and kept only when the status is not 0.
DecodeResult<LogoutResponse> decode_logout_response(std::string_view bytes);
DecodeResult<ClientResponse> decode_client_response(std::string_view bytes);
// The failure decode_client_response gives, found by a walk that builds nothing and allocates
// nothing that grows with the answer: for the messages a call drops.
DecodeResult<void> check_client_response(std::string_view bytes);

// The answer as the client's Query call keeps it: every field but the data set decoded, the
// data set only framed and kept as bytes. What is kept fails as the full decode
// (decode_client_response) would: the answer where that fails for any other reason, with the
// same failure; the data set, decoded later, with the failure the full decode gives it. The
// answer's bytes are kept as they are, not copied: they become the data set's bytes or, without
// a data set, the `data` field. Beside a data set, `data` is checked and left empty: only an
// answer without one shows it.
DecodeResult<ClientAnswer> decode_client_answer(std::string bytes);
// The data set of such an answer decoded in full: decode_client_response's `result`, or its
// failure.
DecodeResult<DataSetMsg> decode_data_set_bytes(const DataSetBytes& data_set);
// For a call that fails after its first answer was kept: the failure that, decoded at once,
// the answer's data set would have ended the call with first, found by the walk that builds
// nothing.
std::optional<DecodeFailure> kept_data_set_failure(const ClientAnswer& answer);
// One value of a row of an answer's data set, from its bytes, decoded as
// decode_client_response decodes it in that place (with the nesting budget left there).
DecodeResult<ValueMsg> decode_result_row_value(std::string_view bytes);

}  // namespace velmoran
