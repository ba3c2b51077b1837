// A private folder for one test, removed with everything in it when the test ends.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace velmoran::testing {

class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/velmoran-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("TempDir: mkdtemp failed for " + pattern);
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(std::string_view name) const { return path_ / name; }
  // Writes `content` to `relative` (parent folders created) and gives its full path.
  std::filesystem::path write(std::string_view relative, std::string_view content) const {
    const std::filesystem::path written = path_ / relative;
    std::filesystem::create_directories(written.parent_path());
    std::ofstream(written, std::ios::binary) << content;
    return written;
  }
  // Makes `name` a file of `size` zero bytes that takes no room on the disk and gives its full
  // path: an input larger than the memory a test leaves to the reader.
  std::filesystem::path sparse(std::string_view name, std::uintmax_t size) const {
    const std::filesystem::path made = path_ / name;
    std::ofstream(made, std::ios::binary).flush();
    std::filesystem::resize_file(made, size);
    return made;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace velmoran::testing
