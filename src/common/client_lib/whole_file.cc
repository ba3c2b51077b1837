#include "common/client_lib/whole_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "common/memory/allocation_failure.h"

namespace velmoran {
namespace {

// The size the file has now is taken at once: a string that grows as it is read asks for up to
// twice the bytes of a large file, and for a while three times as much.
void reserve_file_size(std::FILE* file, std::string& content) {
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    content.reserve(static_cast<std::size_t>(info.st_size));
  }
}

Result<std::string, int> read_rest(std::FILE* file) {
  std::string content;
  reserve_file_size(file, content);
  char chunk[65536];
  while (std::size_t got = std::fread(chunk, 1, sizeof chunk, file)) content.append(chunk, got);
  if (std::ferror(file)) return fail(errno);
  return content;
}

}  // namespace

Result<std::string, int> read_whole_file(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) return fail(errno);
  return on_allocation_failure([&file] { return read_rest(file.get()); },
                               [] { return fail(ENOMEM); });
}

}  // namespace velmoran
