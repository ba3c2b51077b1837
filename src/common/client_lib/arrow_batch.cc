#include "common/client_lib/arrow_batch.h"

namespace velmoran {

Result<std::uint64_t> show_arrow_batch(std::string /*data*/, std::string /*meta*/,
                                       std::string_view /*client_info*/,
                                       BatchContext& /*context*/) {
  return fail(ErrorCode::Unimplemented("Arrow result batches are not supported yet"));
}

}  // namespace velmoran
