#include "common/client_lib/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace velmoran {

Result<std::string, int> read_whole_file(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) return fail(errno);
  std::string content;
  char chunk[65536];
  while (std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get())) {
    content.append(chunk, got);
  }
  if (std::ferror(file.get())) return fail(errno);
  return content;
}

}  // namespace velmoran
