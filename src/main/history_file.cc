#include "main/history_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "common/memory/allocation_failure.h"
#include "common/text/utf8.h"
#include "main/line_editor/line_editor_terminal.h"

namespace velmoran {
namespace {

// The escapes of the "#V2" form, or nothing when the line holds another backslash sequence
// or ends in a lone backslash: such a line was not written by us and is taken as it is.
std::optional<std::string> unescaped(std::string_view line) {
  std::string text;
  text.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      text += line[i];
      continue;
    }
    if (i + 1 == line.size()) return std::nullopt;
    const char next = line[++i];
    if (next == 'n') {
      text += '\n';
    } else if (next == '\\') {
      text += '\\';
    } else {
      return std::nullopt;
    }
  }
  return text;
}

void append_escaped(std::string& out, std::string_view entry) {
  for (char c : entry) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
}

// The next line of `text` from `at`, without its line feed and a carriage return before it.
std::string_view next_line(std::string_view text, std::size_t& at) {
  const std::size_t end = text.find('\n', at);
  std::string_view line =
      text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
  at = end == std::string_view::npos ? text.size() : end + 1;
  if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// Closes the descriptor when it goes; the lock on it goes with it.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// `error` is the errno value of the failure; by default the value errno holds at the call.
Failure<TextFailure> path_failure(std::string_view what, const std::string& path,
                                  int error = errno) {
  return TextFailure::failure("{} {}: {}", what, path, os_error_text(error));
}

// Waits until the lock on the first byte is granted.
bool lock_first_byte(int fd, short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  while (fcntl(fd, F_SETLKW, &lock) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Opens `path` without waiting: a FIFO or a device at the path must not hold the shell, so
// only a regular file is kept.
TextResult<FileDescriptor> open_regular_file(const std::string& path, int flags) {
  FileDescriptor file(
      open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (file.get() < 0) return path_failure("cannot open", path);
  struct stat info;
  if (fstat(file.get(), &info) != 0) return path_failure("cannot inspect", path);
  if (!S_ISREG(info.st_mode)) {
    return TextFailure::failure("cannot open {}: not a regular file", path);
  }
  return file;
}

Result<void, int> append_rest(int fd, std::string& text) {
  char buffer[65536];
  while (true) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) return {};
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (errno != EINTR) {
      return fail(errno);
    }
  }
}

// Appends the rest of the file to `text`; on a failure, the errno value, with the bytes read
// before it kept. Bytes that outgrow the memory left are all dropped (ENOMEM): a history too
// large to be read counts as empty.
Result<void, int> read_all(int fd, std::string& text) {
  return on_allocation_failure([fd, &text] { return append_rest(fd, text); },
                               [&text] {
                                 text = std::string();
                                 return fail(ENOMEM);
                               });
}

// Adds the entries of the file to `history`; the errno value of a failed read.
Result<void, int> read_entries(int fd, EditorHistory& history) {
  std::string text;
  const Result<void, int> read = read_all(fd, text);
  read_history_text(text, history);
  return read;
}

// The text a save writes: the file's entries merged with this shell's. A file too large to be
// read is taken as empty, as at the load, and then the history in memory is written whole.
TextResult<std::string> text_to_save(int fd, const std::string& path,
                                     const EditorHistory& history) {
  std::string on_disk;
  const Result<void, int> read = read_all(fd, on_disk);
  if (read.ok()) return history_text(merged_history(on_disk, history));
  if (read.error() == ENOMEM) return history_text(history);
  return path_failure("cannot read", path, read.error());
}

}  // namespace

void read_history_text(std::string_view text, EditorHistory& history) {
  std::size_t at = 0;
  bool escaped_form = false;
  for (bool first = true; at < text.size(); first = false) {
    const std::string_view line = next_line(text, at);
    if (!is_valid_utf8(line)) return;
    if (first && line == kHistoryVersionLine) {
      escaped_form = true;
      continue;
    }
    if (line.empty()) continue;
    if (!escaped_form) {
      history.add(line);
      continue;
    }
    std::optional<std::string> entry = unescaped(line);
    history.add(entry ? std::string_view(*entry) : line);
  }
}

std::string history_text(const EditorHistory& history) {
  std::string text(kHistoryVersionLine);
  text += '\n';
  for (const std::string& entry : history.entries()) {
    append_escaped(text, entry);
    text += '\n';
  }
  return text;
}

TextResult<void> load_history_file(const std::string& path, EditorHistory& history) {
  TRY_ASSIGN(const FileDescriptor file, open_regular_file(path, O_RDONLY));
  if (!lock_first_byte(file.get(), F_RDLCK)) return path_failure("cannot lock", path);
  // Entries that outgrow the memory left end the reading, as a bad line does.
  const Result<void, int> read = on_allocation_failure(
      [&] { return read_entries(file.get(), history); }, [] { return fail(ENOMEM); });
  history.mark_synced();
  if (!read.ok()) return path_failure("cannot read", path, read.error());
  return {};
}

EditorHistory merged_history(std::string_view file_text, const EditorHistory& history) {
  EditorHistory merged;
  read_history_text(file_text, merged);
  const std::deque<std::string>& entries = history.entries();
  const std::size_t added = std::min(history.added_since_sync(), entries.size());
  for (std::size_t i = entries.size() - added; i < entries.size(); ++i) merged.add(entries[i]);
  return merged;
}

TextResult<void> save_history_file(const std::string& path, EditorHistory& history) {
  if (history.entries().empty() || history.added_since_sync() == 0) return {};
  // Not O_TRUNC: the file is emptied only under the lock, or a reader could see it empty.
  TRY_ASSIGN(const FileDescriptor file, open_regular_file(path, O_RDWR | O_CREAT));
  if (!lock_first_byte(file.get(), F_WRLCK)) return path_failure("cannot lock", path);
  TRY_ASSIGN(const std::string text,
             on_allocation_failure([&] { return text_to_save(file.get(), path, history); },
                                   [&path] { return path_failure("cannot write", path, ENOMEM); }));
  if (ftruncate(file.get(), 0) != 0 || lseek(file.get(), 0, SEEK_SET) != 0) {
    return path_failure("cannot empty", path);
  }
  TextResult<void> written = write_all(file.get(), text);
  if (!written.ok()) {
    return TextFailure::failure("cannot write {}: {}", path, written.error().text());
  }
  history.mark_synced();
  return {};
}

}  // namespace velmoran
