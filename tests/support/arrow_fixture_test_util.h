// The Arrow IPC files that tests/fixtures/arrow/make_fixtures.mjs wrote with a real Arrow
// implementation, read whole.
#pragma once

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmoran::testing {

inline std::string arrow_fixture(std::string_view name) {
  const std::string path = std::string(VELMORAN_FIXTURES_DIR) + "/arrow/" + std::string(name);
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("no fixture " + path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace velmoran::testing
