// The layering of src/: every quoted include stays in its own folder or reaches one that the
// folder depends on, a `*_internal.h` is included only from its own folder, and test helpers
// live in tests/support. The rules are checked on a table of cases first, then on every file
// of the tree as it is now.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmoran {
namespace {

namespace fs = std::filesystem;

// The folders of src/, from the bottom up, each with the folders it builds on directly: the
// "depends on" column of ARCHITECTURE.md. A folder may include its own files and those of
// every folder it depends on, directly or through another.
struct Layer {
  std::string_view folder;
  std::vector<std::string_view> depends_on;
};

const std::vector<Layer>& layers() {
  static const std::vector<Layer> kLayers = {
      {"common/memory", {}},
      {"common/text", {"common/memory"}},
      {"common/big_integer", {}},
      {"common/error", {"common/text"}},
      {"common/codec", {"common/text"}},
      {"common/proto", {"common/codec"}},
      {"common/data_type", {"common/proto", "common/error", "common/big_integer"}},
      {"common/data_type/msgpack", {"common/data_type"}},
      {"common/data_type/json", {"common/data_type"}},
      {"common/data_type/arrow_types", {"common/data_type/msgpack", "common/data_type/json"}},
      {"common/client_lib", {"common/data_type/arrow_types"}},
      {"main/line_editor", {"common/text"}},
      {"main", {"common/client_lib", "main/line_editor"}},
  };
  return kLayers;
}

// Outside src/, included by tests only.
constexpr std::array<std::string_view, 2> kTestHelpers = {"support/", "fake_server/"};

std::string folder_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? "" : path.substr(0, slash));
}

const Layer* layer_named(std::string_view folder) {
  for (const Layer& layer : layers()) {
    if (layer.folder == folder) return &layer;
  }
  return nullptr;
}

// Whether `from` builds on `to`, directly or through the folders it depends on. The table
// lists lower folders first, so the walk ends.
bool builds_on(const Layer& from, std::string_view to) {
  for (std::string_view below : from.depends_on) {
    if (below == to) return true;
    const Layer* next = layer_named(below);
    if (next != nullptr && builds_on(*next, to)) return true;
  }
  return false;
}

// The target of a quoted include directive, e.g. «common/text/result.h»; nothing for any
// other line.
std::optional<std::string_view> quoted_include(std::string_view line) {
  const auto skip_blanks = [&line] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skip_blanks();
  if (!line.starts_with('#')) return std::nullopt;
  line.remove_prefix(1);
  skip_blanks();
  if (!line.starts_with("include")) return std::nullopt;
  line.remove_prefix(7);
  skip_blanks();
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);
  const std::size_t end = line.find('"');
  if (end == std::string_view::npos) return std::nullopt;
  return line.substr(0, end);
}

bool is_test_file(std::string_view path) {
  return path.ends_with("_test.cc") || path.ends_with("_test_util.h");
}

// Why `file` (a path below src/) may not include `included`; nothing when it may.
std::optional<std::string> include_violation(std::string_view file, std::string_view included) {
  for (std::string_view helper : kTestHelpers) {
    if (included.starts_with(helper)) {
      if (is_test_file(file)) return std::nullopt;
      return "only tests include " + std::string(helper);
    }
  }
  const Layer* from = layer_named(folder_of(file));
  const Layer* to = layer_named(folder_of(included));
  if (from == nullptr) return "lies in no layer";
  if (to == nullptr) return "includes a file of no layer";
  if (from != to && !builds_on(*from, to->folder))
    return std::string(from->folder) + " does not depend on " + std::string(to->folder);
  if (included.ends_with("_internal.h") && folder_of(included) != folder_of(file))
    return "includes an internal header of " + folder_of(included);
  return std::nullopt;
}

TEST(Layering, RulesOnCases) {
  struct Case {
    std::string_view file;
    std::string_view included;
    bool allowed;
  };
  const Case cases[] = {
      {"common/proto/message_debug.cc", "common/text/result.h", true},
      {"common/proto/message_debug.cc", "common/proto/debug_writer.h", true},
      {"common/text/utf8.cc", "common/error/error_code.h", false},
      {"common/data_type/value.cc", "common/data_type/arrow_types/arrow_file.h", false},
      {"common/data_type/arrow_types/arrow_file.cc", "common/data_type/value.h", true},
      {"main/shell.cc", "common/client_lib/query.h", true},
      {"common/client_lib/query.cc", "main/shell.h", false},
      {"common/proto/messages_decode.cc", "common/proto/messages_decode_internal.h", true},
      {"common/data_type/value_text.cc", "common/proto/messages_decode_internal.h", false},
      {"common/client_lib/login_test.cc", "fake_server/fake_server.h", true},
      {"common/client_lib/login.cc", "fake_server/fake_server.h", false},
      {"common/codec/msgpack_input_test.cc", "support/bytes_test_util.h", true},
      {"common/codec/msgpack_input.cc", "support/bytes_test_util.h", false},
      {"common/text/utf8.cc", "tools/other.h", false},
      {"common/codec/json_reader.cc", "common/error/error_code.h", false},
      {"common/data_type/arrow_types/json_cells.h", "common/data_type/json/json_decode.h", true},
      {"common/data_type/json/json_decode.cc", "common/data_type/msgpack/msgpack_value.h", false},
      {"common/data_type/msgpack/msgpack_value.cc", "common/data_type/value.h", true},
      {"common/data_type/big_decimal.cc", "common/big_integer/big_integer_text.h", true},
      {"main/line_editor/line_editor.cc", "common/client_lib/query.h", false},
      {"main/shell.cc", "main/line_editor/line_editor.h", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!include_violation(c.file, c.included).has_value(), c.allowed)
        << c.file << " includes " << c.included;
  }
}

TEST(Layering, TestHelpersLiveInTestsSupport) {
  const fs::path src = fs::path(VELMORAN_SOURCE_DIR) / "src";
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
    EXPECT_FALSE(entry.path().filename().string().ends_with("_test_util.h"))
        << fs::relative(entry.path(), src).generic_string() << " belongs in tests/support";
  }
}

TEST(Layering, QuotedIncludes) {
  EXPECT_EQ(quoted_include(R"(#include "common/text/result.h")"), "common/text/result.h");
  EXPECT_EQ(quoted_include(R"(  #  include "a/b.h"  // why)"), "a/b.h");
  EXPECT_EQ(quoted_include("#include <vector>"), std::nullopt);
  EXPECT_EQ(quoted_include(R"(// #include "a/b.h")"), std::nullopt);
}

TEST(Layering, EveryIncludeOfTheTreeLooksDown) {
  const fs::path src = fs::path(VELMORAN_SOURCE_DIR) / "src";
  std::size_t files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() ||
        (extension != ".h" && extension != ".cc" && extension != ".def"))
      continue;
    ++files;
    const std::string file = fs::relative(entry.path(), src).generic_string();
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::optional<std::string_view> included = quoted_include(line);
      if (!included) continue;
      const std::optional<std::string> why = include_violation(file, *included);
      EXPECT_FALSE(why.has_value()) << file << ":" << number << ": " << *included << ": " << *why;
    }
  }
  EXPECT_GT(files, 0u) << "no source files under " << src;
}

}  // namespace
}  // namespace velmoran
