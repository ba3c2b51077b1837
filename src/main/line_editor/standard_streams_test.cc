#include "main/line_editor/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace velmoran {
namespace {

bool is_open(int descriptor) { return fcntl(descriptor, F_GETFD) != -1; }

// Closes standard input and error for the life of the object, as a parent may have done
// before starting the client, and puts them back afterwards.
class ClosedInputAndError {
 public:
  ClosedInputAndError() : saved_input_(dup(STDIN_FILENO)), saved_error_(dup(STDERR_FILENO)) {
    close(STDIN_FILENO);
    close(STDERR_FILENO);
  }
  ~ClosedInputAndError() {
    dup2(saved_input_, STDIN_FILENO);
    dup2(saved_error_, STDERR_FILENO);
    close(saved_input_);
    close(saved_error_);
  }

 private:
  int saved_input_;
  int saved_error_;
};

constexpr MissingStandardStreams kInputAndError{.input = true, .output = false, .error = true};

TEST(StandardStreams, ClosedDescriptorsAreNotedAndGetTheNullDevice) {
  bool input_open = false;
  bool error_open = false;
  ssize_t read_from_input = -1;
  MissingStandardStreams missing;
  MissingStandardStreams again;
  {
    ClosedInputAndError closed;
    missing = reopen_missing_standard_streams();
    input_open = is_open(STDIN_FILENO);
    error_open = is_open(STDERR_FILENO);
    char byte = 0;
    read_from_input = read(STDIN_FILENO, &byte, 1);
    again = reopen_missing_standard_streams();
  }
  EXPECT_EQ(missing, kInputAndError);
  EXPECT_TRUE(input_open);
  EXPECT_TRUE(error_open);
  EXPECT_EQ(read_from_input, 0);  // the null device is at its end at once
  EXPECT_EQ(again, kInputAndError);
  EXPECT_EQ(reopen_missing_standard_streams(), MissingStandardStreams{});
}

TEST(StandardStreams, ClaimedNumbersAreNotTakenAndStillNotedAsMissing) {
  int library_descriptor = -1;
  MissingStandardStreams missing;
  {
    ClosedInputAndError closed;
    claim_closed_standard_streams();
    library_descriptor = open("/dev/null", O_RDONLY);
    missing = reopen_missing_standard_streams();
  }
  close(library_descriptor);
  EXPECT_GT(library_descriptor, STDERR_FILENO);
  EXPECT_EQ(missing, kInputAndError);
}

}  // namespace
}  // namespace velmoran
