// The steps of the IPC reader that work on verified flatbuffers.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "arrow_ipc_format_generated.h"
#include "common/data_type/arrow_types/arrow_array.h"
#include "common/data_type/arrow_types/arrow_buffer_codec.h"
#include "common/text/result.h"

namespace velmoran {

// Element `index` of a flatbuffer vector of structs or scalars, copied out: the verifier
// aligns a vector only to 4 bytes, and its elements may need 8.
template <typename T, typename Vector>
T copied_element(const Vector& vector, std::size_t index) {
  T element;
  std::memcpy(static_cast<void*>(&element), vector.Data() + index * sizeof(T), sizeof(T));
  return element;
}

// The fields of the file's schema as our types; refuses types, dictionaries and byte orders
// that the reader does not handle, naming them.
Result<std::vector<ArrowField>, std::string> fields_from_schema(const arrow_ipc::Schema& schema);

// The arrays of one record batch, one per field, checked against its nodes and buffers.
// `body` is the message body; compressed buffers draw on `budget`.
Result<std::vector<ArrowArray>, std::string> arrays_from_record_batch(
    const arrow_ipc::RecordBatch& batch, std::span<const ArrowField> fields,
    std::span<const std::uint8_t> body, DecompressionBudget& budget);

}  // namespace velmoran
