#include "main/line_editor/line_editor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "support/allocation_cap_test_util.h"

namespace velmoran {
namespace {

// A terminal that takes control sequences.
constexpr std::string_view kXterm = "xterm";

class Descriptors {
 public:
  Descriptors(int read_end, int write_end) : read_end_(read_end), write_end_(write_end) {}
  ~Descriptors() {
    close(read_end_);
    if (write_end_ >= 0) close(write_end_);
  }
  int read_end() const { return read_end_; }
  int write_end() const { return write_end_; }
  void send_and_close(std::string_view bytes) {
    ASSERT_EQ(write(write_end_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(write_end_);
    write_end_ = -1;
  }

 private:
  int read_end_;
  int write_end_;
};

Descriptors piped() {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  return Descriptors(fds[0], fds[1]);
}

std::string outcome(const Result<std::string, ReadError>& line) {
  return line.ok() ? "line " + *line : read_error_debug(line.error());
}

TEST(LineEditor, CannotBeSetUpWithoutStandardStreams) {
  EXPECT_FALSE(LineEditor::create({.input = true}).ok());
  EXPECT_FALSE(LineEditor::create({.output = true}).ok());
}

TEST(LineEditor, PlainLinesLoseLineFeedAndCarriageReturnBeforeIt) {
  Descriptors pipe = piped();
  pipe.send_and_close("a;\r\n\nb\rc\n\r\r\nlast\r");
  LineEditor editor = LineEditor::on_descriptors(pipe.read_end(), STDOUT_FILENO, kXterm);
  std::vector<std::string> read;
  for (int i = 0; i < 7; ++i) read.push_back(outcome(editor.read_line(">> ")));
  EXPECT_EQ(read, (std::vector<std::string>{"line a;", "line ", "line b\rc", "line \r",
                                            "line last\r", "Eof", "Eof"}));
}

TEST(LineEditor, NonBlockingInputIsWaitedFor) {
  Descriptors pipe = piped();
  fcntl(pipe.read_end(), F_SETFL, O_NONBLOCK);
  LineEditor editor = LineEditor::on_descriptors(pipe.read_end(), STDOUT_FILENO, kXterm);
  std::thread writer([&pipe] { pipe.send_and_close("late\n"); });
  EXPECT_EQ(outcome(editor.read_line(">> ")), "line late");
  writer.join();
}

TEST(LineEditor, PlainLineThatIsNotUtf8IsADecodeError) {
  Descriptors pipe = piped();
  pipe.send_and_close("ok\nb\xff\nc\n");
  LineEditor editor = LineEditor::on_descriptors(pipe.read_end(), STDOUT_FILENO, kXterm);
  EXPECT_EQ(outcome(editor.read_line(">> ")), "line ok");
  EXPECT_EQ(outcome(editor.read_line(">> ")), "Decode(stream did not contain valid UTF-8)");
  EXPECT_EQ(outcome(editor.read_line(">> ")), "line c");
}

TEST(LineEditor, PipedLineThatOutgrowsTheMemoryLeftIsAnIoError) {
  Descriptors pipe = piped();
  const std::string lines =
      "before\n" + std::string(::velmoran::testing::kPastAllocationCapBytes, 'x') + "\n";
  std::thread writer([&pipe, &lines] { pipe.send_and_close(lines); });
  LineEditor editor = LineEditor::on_descriptors(pipe.read_end(), STDOUT_FILENO, kXterm);
  EXPECT_EQ(outcome(editor.read_line(">> ")), "line before");
  {
    const ::velmoran::testing::AllocationCap cap(::velmoran::testing::kAllocationCapBytes);
    EXPECT_EQ(outcome(editor.read_line(">> ")), "Io(Cannot allocate memory (os error 12))");
  }
  EXPECT_EQ(memory_read_error(),
            (ReadError{ReadErrorKind::Io, "Cannot allocate memory (os error 12)"}));
  // The writer ends once the rest of the line is taken off the pipe.
  char rest[65536];
  while (read(pipe.read_end(), rest, sizeof rest) > 0) {
  }
  writer.join();
}

TEST(LineEditor, ReadErrorDebugForms) {
  EXPECT_EQ(read_error_debug({ReadErrorKind::Interrupted, {}}), "Interrupted");
  EXPECT_EQ(read_error_debug({ReadErrorKind::Eof, {}}), "Eof");
  EXPECT_EQ(read_error_debug({ReadErrorKind::Io, "Input/output error (os error 5)"}),
            "Io(Input/output error (os error 5))");
}

// Whether SIGINT gets a handler within a while: a read that watches it has begun.
bool interrupt_caught_soon() {
  for (int tries = 0; tries < 20000; ++tries) {
    struct sigaction now = {};
    if (sigaction(SIGINT, nullptr, &now) == 0 && now.sa_handler != SIG_DFL) return true;
    usleep(1000);
  }
  return false;
}

// A pseudo-terminal whose far end the test types on and reads the drawing from.
class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&far_, &near_, nullptr, nullptr, nullptr), 0);
    fcntl(far_, F_SETFL, O_NONBLOCK);
  }
  // Keys typed before the editor reads must reach it as they are, not through the line
  // discipline of a terminal still in its cooked mode.
  void make_raw() {
    termios raw;
    ASSERT_EQ(tcgetattr(near_, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(near_, TCSANOW, &raw), 0);
  }
  void TearDown() override {
    close(far_);
    close(near_);
  }
  void type(std::string_view keys) {
    ASSERT_EQ(write(far_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  std::string drawn() {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(far_, buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<std::size_t>(got));
    return text;
  }

  int far_ = -1;
  int near_ = -1;
};

TEST_F(Terminal, EditsWithThePromptAndKeepsKeysTypedAhead) {
  make_raw();
  LineEditor editor = LineEditor::on_descriptors(near_, near_, kXterm);
  editor.written_before_line("root@velmoran [2]> ");
  type("caf\xc3\xa9\x1b[DX\x05;\rnext;\r");
  EXPECT_EQ(outcome(editor.read_line(">> ")), "line cafX\xc3\xa9;");
  const std::string screen = drawn();
  EXPECT_EQ(screen.substr(0, 12), "\r\x1b[19C\x1b[J>> ");
  EXPECT_TRUE(screen.ends_with("cafX\xc3\xa9;\r\x1b[28C\r\n")) << ::testing::PrintToString(screen);
  EXPECT_EQ(outcome(editor.read_line(">> ")), "line next;");
  EXPECT_EQ(drawn().substr(0, 7), "\r\x1b[J>> ");
}

TEST_F(Terminal, WaysOutAndHistory) {
  make_raw();
  LineEditor editor = LineEditor::on_descriptors(near_, near_, kXterm);
  editor.history().add("match (n)\nreturn n;");
  type("\x1b[A\r");
  EXPECT_EQ(outcome(editor.read_line(">> ")), "line match (n)\nreturn n;");
  type("ab\x01\x04\r");
  EXPECT_EQ(outcome(editor.read_line(">> ")), "line b");
  type("x\x03");
  EXPECT_EQ(outcome(editor.read_line(">> ")), "Interrupted");
  type("\x04");
  EXPECT_EQ(outcome(editor.read_line(">> ")), "Eof");
  type("\xfe");
  EXPECT_EQ(outcome(editor.read_line(">> ")), "Decode(stream did not contain valid UTF-8)");
}

TEST_F(Terminal, SettingsAreRestoredOnEveryWayOut) {
  // Settings that let keys typed ahead pass unchanged, yet differ from the editor's own.
  make_raw();
  termios before;
  ASSERT_EQ(tcgetattr(near_, &before), 0);
  before.c_lflag |= ECHO;
  before.c_oflag |= OPOST;
  ASSERT_EQ(tcsetattr(near_, TCSANOW, &before), 0);
  ASSERT_EQ(tcgetattr(near_, &before), 0);
  LineEditor editor = LineEditor::on_descriptors(near_, near_, kXterm);
  for (std::string_view keys : {"\r", "a\x03", "\x04", "\xfe"}) {
    type(keys);
    (void)editor.read_line(">> ");
    termios after;
    ASSERT_EQ(tcgetattr(near_, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << ::testing::PrintToString(keys);
    EXPECT_EQ(after.c_iflag, before.c_iflag) << ::testing::PrintToString(keys);
    EXPECT_EQ(after.c_oflag, before.c_oflag) << ::testing::PrintToString(keys);
  }
}

// A terminal whose type is not told is taken as a dumb one.
TEST_F(Terminal, DumbTerminalReadsInItsOwnLineModeAfterAPlainPrompt) {
  termios found;
  ASSERT_EQ(tcgetattr(near_, &found), 0);
  ASSERT_NE(found.c_lflag & ICANON, 0u);
  for (const std::string_view term : {"dumb", ""}) {
    LineEditor editor = LineEditor::on_descriptors(near_, near_, term);
    editor.written_before_line("root@velmoran [2]> ");
    // The terminal's own erase key takes the "x" back.
    type("abx\x7f;\n");
    EXPECT_EQ(outcome(editor.read_line(">> ")), "line ab;") << term;
    type("\x04");
    EXPECT_EQ(outcome(editor.read_line(">> ")), "Eof") << term;
    termios after;
    ASSERT_EQ(tcgetattr(near_, &after), 0);
    EXPECT_EQ(after.c_lflag, found.c_lflag) << term;
    EXPECT_EQ(after.c_iflag, found.c_iflag) << term;
    // The prompt twice and, where the terminal puts it, its echo of the keys; no control
    // sequence.
    std::string screen = drawn();
    EXPECT_EQ(screen.find('\x1b'), std::string::npos) << ::testing::PrintToString(screen);
    for (const std::string_view shown : {">> ", ">> ", "abx\b \b;\r\n"}) {
      const std::size_t at = screen.find(shown);
      ASSERT_NE(at, std::string::npos) << shown << " in " << ::testing::PrintToString(screen);
      screen.erase(at, shown.size());
    }
    EXPECT_EQ(screen, "") << term;
  }
}

// The signal may reach any thread; here it is sent to the process once the prompt is drawn,
// by a thread that reads the drawing.
TEST_F(Terminal, InterruptSignalDuringAReadIsTheInterruptKey) {
  termios found;
  ASSERT_EQ(tcgetattr(near_, &found), 0);
  for (const std::string_view term : {kXterm, std::string_view("dumb")}) {
    LineEditor editor = LineEditor::on_descriptors(near_, near_, term);
    std::string screen;
    std::thread interrupter([&] {
      char buffer[256];
      while (screen.find(">> ") == std::string::npos) {
        pollfd ready = {far_, POLLIN, 0};
        if (poll(&ready, 1, 20000) <= 0) return;
        const ssize_t got = read(far_, buffer, sizeof buffer);
        if (got > 0) screen.append(buffer, static_cast<std::size_t>(got));
      }
      kill(getpid(), SIGINT);
    });
    EXPECT_EQ(outcome(editor.read_line(">> ")), "Interrupted") << term;
    interrupter.join();
    // The row is ended; outside a read the signal has its default action again.
    EXPECT_TRUE((screen + drawn()).ends_with("\r\n")) << ::testing::PrintToString(screen);
    struct sigaction now = {};
    ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << term;
    termios after;
    ASSERT_EQ(tcgetattr(near_, &after), 0);
    EXPECT_EQ(after.c_lflag, found.c_lflag) << term;
    EXPECT_EQ(after.c_iflag, found.c_iflag) << term;
    EXPECT_EQ(after.c_oflag, found.c_oflag) << term;
  }
}

// Typed on a terminal whose output is a pipe: the terminal's own line mode gives the lines, no
// prompt goes into the output, and SIGINT during a read is the interrupt key all the same. No
// prompt tells when the read has begun, so the signal is sent once the watch has taken it.
TEST_F(Terminal, TerminalInputWithAPipedOutputReadsUnpromptedAndTakesTheInterrupt) {
  termios found;
  ASSERT_EQ(tcgetattr(near_, &found), 0);
  Descriptors output = piped();
  LineEditor editor = LineEditor::on_descriptors(near_, output.write_end(), kXterm);
  type("abx\x7f;\n");
  EXPECT_EQ(outcome(editor.read_line(">> ")), "line ab;");
  // Without a watch the end of input ends the read instead, and the test fails.
  std::thread interrupter([this] {
    if (interrupt_caught_soon()) {
      kill(getpid(), SIGINT);
    } else {
      type("\x04");
    }
  });
  EXPECT_EQ(outcome(editor.read_line(">> ")), "Interrupted");
  interrupter.join();
  struct sigaction now = {};
  ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  termios after;
  ASSERT_EQ(tcgetattr(near_, &after), 0);
  EXPECT_EQ(after.c_lflag, found.c_lflag);
  EXPECT_EQ(after.c_iflag, found.c_iflag);
  EXPECT_EQ(after.c_oflag, found.c_oflag);
  // Only the end of the interrupted row.
  output.send_and_close("");
  char buffer[64];
  const ssize_t got = read(output.read_end(), buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0))), "\n");
}

}  // namespace
}  // namespace velmoran
