/*
 * Reads a whole statement file and rejects content that is not valid UTF-8.
 */
#include "main/statement_file.h"

#include <fmt/format.h>

#include <cstring>

#include "common/client_lib/whole_file.h"
#include "common/text/utf8.h"

namespace velmoran {

TextResult<std::string> read_statement_file(const std::string& path) {
  Result<std::string, int> content = read_whole_file(path);
  if (!content.ok()) {
    // Read errors report the errno text and its number.
    return TextFailure::failure("{} (os error {})", std::strerror(content.error()),
                                content.error());
  }
  if (!is_valid_utf8(*content)) return TextFailure::failure("stream did not contain valid UTF-8");
  return std::move(content).value();
}

}  // namespace velmoran
