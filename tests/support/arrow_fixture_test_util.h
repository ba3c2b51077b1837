// The Arrow IPC files that tests/fixtures/arrow/make_fixtures.mjs wrote with a real Arrow
// implementation, read whole.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/bytes_test_util.h"

namespace velmoran::testing {

inline std::string file_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("no fixture " + path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::string arrow_fixture(std::string_view name) {
  return file_bytes(std::string(VELMORAN_FIXTURES_DIR) + "/arrow/" + std::string(name));
}

// The names of every Arrow fixture file, in order.
inline std::vector<std::string> arrow_fixture_names() {
  std::vector<std::string> names;
  const std::filesystem::path folder = std::filesystem::path(VELMORAN_FIXTURES_DIR) / "arrow";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".arrow") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A regression input of the Arrow fuzz target, which fuzz/regressions/make_arrow_inputs.py
// wrote.
inline std::string arrow_regression_input(std::string_view name) {
  return file_bytes(std::string(VELMORAN_FIXTURES_DIR) +
                    "/../../fuzz/regressions/arrow_file_fuzzer/" + std::string(name));
}

// The MessagePack list of hints for scalars_*.arrow, one per column in order.
inline std::string scalar_fixture_hints() {
  return hex_bytes(R"(dc 0012        # array of 18
      a7 "boolean" a4 "byte" a6 "uint32" a6 "uint32" a9 "vertexkey" a5 "int32"
      a9 "timestamp" a5 "float" a4 "date" a6 "string" a4 "text" a4 "json" a4 "text"
      a4 "blob" a4 "blob" a4 "blob" a5 "empty" a5 "empty")");
}

}  // namespace velmoran::testing
