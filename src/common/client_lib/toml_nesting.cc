#include "common/client_lib/toml_nesting.h"

#include <vector>

namespace velmoran {
namespace {

// One open inline table or array: the depth of its members, and whether they have keys.
struct Open {
  std::size_t depth;
  bool keyed;
};

// Follows the text as the parser would read it, one byte at a time: at the start of a
// statement, in a key (counting its parts) or in a value (counting brackets). The open
// brackets are at most `limit`, since each one lies a level deeper than the one around it.
class NestingScan {
 public:
  NestingScan(std::string_view text, std::size_t limit) : text_(text), limit_(limit) {}

  bool within() {
    while (at_ < text_.size() && !too_deep_) {
      switch (mode_) {
        case Mode::StatementStart:
          statement_start();
          break;
        case Mode::Key:
          key();
          break;
        case Mode::Value:
          value();
          break;
      }
    }
    return !too_deep_;
  }

 private:
  enum class Mode { StatementStart, Key, Value };

  void statement_start() {
    switch (text_[at_]) {
      case ' ':
      case '\t':
      case '\r':
      case '\n':
        ++at_;
        return;
      case '#':
        return skip_comment();
      case '[':
        return header();
      default:
        return begin_key(table_depth_);
    }
  }

  void key() {
    switch (text_[at_]) {
      case '"':
      case '\'':
        return skip_string();
      case '.':
        ++parts_;
        reach(key_base_ + parts_);
        break;
      case '=':
        value_depth_ = key_base_ + parts_;
        reach(value_depth_);
        mode_ = Mode::Value;
        break;
      case '}':
        return close();
      case '\n':
        end_line();
        break;
      case '#':
        return skip_comment();
      default:
        break;
    }
    ++at_;
  }

  void value() {
    switch (text_[at_]) {
      case '"':
      case '\'':
        return skip_string();
      case '#':
        return skip_comment();
      case '[':
        reach(value_depth_ + 1);
        open_.push_back(Open{value_depth_ + 1, false});
        value_depth_ += 1;
        break;
      case '{':
        open_.push_back(Open{value_depth_, true});
        begin_key(value_depth_);
        break;
      case ',':
        if (open_.empty()) break;
        if (open_.back().keyed) {
          begin_key(open_.back().depth);
        } else {
          value_depth_ = open_.back().depth;
        }
        break;
      case ']':
      case '}':
        return close();
      case '\n':
        end_line();
        break;
      default:
        break;
    }
    ++at_;
  }

  // A table header, [a.b] or [[a.b]]; the keys below it start from its depth.
  void header() {
    ++at_;
    std::size_t parts = 1;
    while (at_ < text_.size() && text_[at_] != ']' && text_[at_] != '\n') {
      const char c = text_[at_];
      if (c == '"' || c == '\'') {
        skip_string();
        continue;
      }
      if (c == '.') {
        ++parts;
        reach(2 * parts);
        if (too_deep_) return;
      }
      ++at_;
    }
    table_depth_ = 2 * parts;
    reach(table_depth_);
    // What follows on the line is for the parser to judge; a value mode at the top level
    // takes it up to the line's end.
    value_depth_ = table_depth_;
    mode_ = Mode::Value;
  }

  void begin_key(std::size_t base) {
    key_base_ = base;
    parts_ = 1;
    mode_ = Mode::Key;
  }

  void close() {
    ++at_;
    if (!open_.empty()) open_.pop_back();
    mode_ = Mode::Value;
  }

  // Only arrays (and, leniently, inline tables) go on past a line's end.
  void end_line() {
    if (open_.empty()) mode_ = Mode::StatementStart;
  }

  void skip_comment() {
    while (at_ < text_.size() && text_[at_] != '\n') ++at_;
  }

  // A basic or literal string, on one line or on several ("""…""", '''…'''); the line end
  // that an unterminated one-line string meets is left for the mode to see.
  void skip_string() {
    const char quote = text_[at_];
    const bool several_lines =
        at_ + 2 < text_.size() && text_[at_ + 1] == quote && text_[at_ + 2] == quote;
    at_ += several_lines ? 3 : 1;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '\\' && quote == '"') {
        at_ += 2;
      } else if (c == quote && !several_lines) {
        ++at_;
        return;
      } else if (c == quote) {
        // Up to two quotes may stand just inside the closing three.
        std::size_t run = 0;
        for (; at_ < text_.size() && text_[at_] == quote; ++at_) ++run;
        if (run >= 3) return;
      } else if (c == '\n' && !several_lines) {
        return;
      } else {
        ++at_;
      }
    }
  }

  void reach(std::size_t depth) {
    if (depth > limit_) too_deep_ = true;
  }

  std::string_view text_;
  std::size_t limit_;
  std::size_t at_ = 0;
  Mode mode_ = Mode::StatementStart;
  std::size_t table_depth_ = 0;  // of the last table header
  std::size_t key_base_ = 0;     // the depth the key being read starts from
  std::size_t parts_ = 0;        // of that key so far
  std::size_t value_depth_ = 0;  // of the value being read
  std::vector<Open> open_;
  bool too_deep_ = false;
};

}  // namespace

bool toml_nests_within(std::string_view text, std::size_t limit) {
  return NestingScan(text, limit).within();
}

}  // namespace velmoran
