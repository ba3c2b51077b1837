/*
 * Parses scenario text line by line into a Scenario. A Parser keeps one answer open: an rpc name
 * closes the previous answer, adding it as many times as its repeat asks, and the directive lines
 * after the name fill in its fields. The batches and arrow-batches lines close any open answer and
 * append generated Query answers directly. The first bad line stops parsing with its number and
 * reason.
 */
#include "fake_server/scenario_file.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "fake_server/batch_generator.h"

namespace velmoran::fake {
namespace {

// Shorthands map to the three QueryService paths, and any word starting with '/' is taken as a
// full path; an empty result means the word is not an rpc name.
std::string method_of(const std::string& word) {
  if (word == "login") return kLoginMethod;
  if (word == "query") return kQueryMethod;
  if (word == "logout") return kLogoutMethod;
  if (!word.empty() && word[0] == '/') return word;
  return {};
}

// The whole text must be the number: from_chars rejects empty text and a leading '+', and rest
// must reach the end, so "5x" fails.
bool parse_number(const std::string& text, long long& number) {
  const char* end = text.data() + text.size();
  auto [rest, error] = std::from_chars(text.data(), end, number);
  return error == std::errc() && rest == end;
}

// Carriage returns are trimmed along with blanks, so files with CRLF line ends parse the same.
std::string trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Reads the scenario line by line; an answer under construction is kept until the next
// rpc name or the end, then added `repeat` times.
class Parser {
 public:
  std::string line(const std::string& raw) {
    std::string text = trimmed(raw);
    if (text.empty() || text[0] == '#') return {};
    std::size_t space = text.find(' ');
    std::string word = text.substr(0, space);
    std::string rest = space == std::string::npos ? std::string() : trimmed(text.substr(space));
    // An rpc name closes the answer in progress and starts a fresh one with repeat back at 1.
    if (std::string method = method_of(word); !method.empty()) {
      close();
      method_ = method;
      answer_ = Answer();
      repeat_ = 1;
      return rest.empty() ? std::string() : "unexpected text after the rpc name";
    }
    // These two build whole answers themselves, so they are accepted without an open rpc name.
    if (word == "batches") return batches(rest);
    if (word == "arrow-batches") return arrow_batches(rest);
    if (method_.empty()) return "directive before any rpc name: " + word;
    return directive(word, rest);
  }

  Scenario finish() {
    close();
    return std::move(scenario_);
  }

 private:
  std::string directive(const std::string& word, const std::string& rest) {
    long long number = 0;
    // Files are sent after all inline messages, so a message or text after a message-file would
    // not go out in the order written.
    if ((word == "message" || word == "text") && !answer_.message_files.empty())
      return "a message-file is the last message of its answer: " + word + " after it";
    if (word == "message") {
      try {
        answer_.messages.push_back(bytes_from_hex(rest));
      } catch (const std::invalid_argument&) {
        return "bad hex bytes";
      }
    } else if (word == "message-file") {
      // Only that the file opens now is checked; its bytes are read each time the answer is sent.
      if (rest.empty() || !std::ifstream(rest, std::ios::binary).is_open())
        return "cannot read " + rest;
      answer_.message_files.push_back(rest);
    } else if (word == "text") {
      // The text is parsed as the answer type of the current rpc, so the same text can be valid
      // under query and fail under login.
      TextMessage message = message_from_text(method_, rest);
      if (!message.error.empty()) return message.error;
      answer_.messages.push_back(std::move(message.bytes));
    } else if (word == "status") {
      std::size_t space = rest.find(' ');
      // The code is the text before the first space and must be one of the gRPC status codes 0 to
      // 16; the rest of the line, if any, becomes the message.
      if (!parse_number(rest.substr(0, space), number) || number < 0 || number > 16)
        return "status code must be 0 to 16";
      answer_.status_code = static_cast<int>(number);
      answer_.status_message = space == std::string::npos ? std::string() : rest.substr(space + 1);
    } else if (word == "trailer") {
      std::size_t space = rest.find(' ');
      if (space == std::string::npos) return "trailer needs a key and a value";
      answer_.trailers.emplace_back(rest.substr(0, space), trimmed(rest.substr(space)));
    } else if (word == "trailers-only" && rest.empty()) {
      answer_.trailers_only = true;
    } else if (word == "compression") {
      // Checked with the same lookup the server uses when playing the answer, so a name accepted
      // here is the one applied.
      if (!compression_algorithm(rest)) return "unknown compression: " + rest;
      answer_.compression = rest;
    } else if (word == "delay-ms") {
      if (!parse_number(rest, number) || number < 0) return "delay-ms needs a number";
      answer_.delay = std::chrono::milliseconds(number);
    } else if (word == "repeat") {
      if (!parse_number(rest, number) || number < 1 || number > 1000000)
        return "repeat needs 1 to 1000000";
      repeat_ = static_cast<int>(number);
    } else {
      return "unknown directive: " + word;
    }
    return {};
  }

  std::string batches(const std::string& rest) {
    constexpr const char* kUsage =
        "batches needs a count (1 to 1000000), a row count (0 to 1000000) and optionally "
        "protobuf or msgpack";
    std::istringstream words(rest);
    std::string count_text, rows_text, encoding, extra;
    long long count = 0, rows = 0;
    // A fourth word lands in extra and rejects the line; "batches 3 100 msgpack" gives three Query
    // answers of 100 rows each in MessagePack.
    words >> count_text >> rows_text >> encoding >> extra;
    if (!parse_number(count_text, count) || !parse_number(rows_text, rows) || !extra.empty() ||
        count < 1 || count > 1000000 || rows < 0 || rows > 1000000)
      return kUsage;
    BatchSource source;
    source.rows = static_cast<std::uint32_t>(rows);
    if (encoding == "msgpack") {
      source.encoding = BatchEncoding::MessagePack;
    } else if (!encoding.empty() && encoding != "protobuf") {
      return kUsage;
    }
    add_batches(source, count);
    return {};
  }

  std::string arrow_batches(const std::string& rest) {
    std::istringstream words(rest);
    std::string count_text, path, meta_path, extra;
    long long count = 0;
    words >> count_text >> path >> meta_path >> extra;
    if (!parse_number(count_text, count) || path.empty() || !extra.empty() || count < 1 ||
        count > 1000000)
      return "arrow-batches needs a count (1 to 1000000), a file and, if any, a metadata file";
    BatchSource source;
    source.encoding = BatchEncoding::Arrow;
    if (!read_file(path, source.arrow_file)) return "cannot read " + path;
    if (!meta_path.empty()) {
      source.arrow_meta.emplace();
      if (!read_file(meta_path, *source.arrow_meta)) return "cannot read " + meta_path;
    }
    add_batches(source, count);
    return {};
  }

  static bool read_file(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) return false;
    std::ostringstream read;
    read << file.rdbuf();
    bytes = read.str();
    return true;
  }

  // Closing first keeps the written order: an answer above the batches line comes before the
  // batches in the Query list.
  void add_batches(const BatchSource& source, long long count) {
    close();
    for (Answer& answer : generated_batches(source, static_cast<std::uint32_t>(count)))
      scenario_.add(kQueryMethod, std::move(answer));
  }

  // Clearing method_ makes a second close, as from finish after add_batches, add nothing more.
  void close() {
    if (method_.empty()) return;
    for (int i = 0; i < repeat_; ++i) scenario_.add(method_, answer_);
    method_.clear();
  }

  Scenario scenario_;
  std::string method_;
  Answer answer_;
  int repeat_ = 1;
};

}  // namespace

ScenarioParse parse_scenario(const std::string& text) {
  Parser parser;
  std::istringstream lines(text);
  std::string line;
  // Line numbers count from 1 and include blank and comment lines, so they match an editor's; on
  // an error the partial scenario is dropped.
  for (int number = 1; std::getline(lines, line); ++number) {
    if (std::string error = parser.line(line); !error.empty())
      return ScenarioParse{{}, "line " + std::to_string(number) + ": " + error};
  }
  return ScenarioParse{parser.finish(), {}};
}

}  // namespace velmoran::fake
