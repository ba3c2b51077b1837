#include "common/codec/json_element_count.h"

#include <bitset>
#include <optional>

#include "common/codec/json_reader.h"

namespace velmoran {
namespace {

// The scan of one document, with the kinds of the levels open: an object's bit set.
class ElementCounter {
 public:
  explicit ElementCounter(std::string_view input) : reader_(input, JsonForm::Text) {}

  std::size_t count() {
    for (bool element = false;;) {
      if (!begin_value()) return count_;
      if (element) ++count_;
      const std::optional<bool> next = next_value();
      if (!next) return count_;
      element = *next;
    }
  }

 private:
  // Reads the first token of the value due: a whole scalar, or an opening bracket.
  bool begin_value() {
    const int first = reader_.peek_token();
    opened_ = first == '[' || first == '{';
    if (!opened_) return reader_.skip_value().ok();
    if (!reader_.enter_level().ok()) return false;
    reader_.advance();
    in_object_[depth_++] = first == '{';
    return true;
  }

  // Closes the levels that end before the next value due and reads up to it: whether it is an
  // array's element, or nothing once the outermost value has ended or at a failure.
  std::optional<bool> next_value() {
    for (bool first = opened_; depth_ > 0; first = false) {
      const bool object = in_object_[depth_ - 1];
      const JsonResult<bool> more = object ? reader_.next_key(first) : reader_.next_element(first);
      if (!more.ok()) return std::nullopt;
      if (*more) {
        if (!object) return true;
        if (!reader_.skip_value().ok() || !reader_.expect_colon().ok()) return std::nullopt;
        return false;
      }
      reader_.advance();
      reader_.leave_level();
      --depth_;
    }
    return std::nullopt;
  }

  JsonReader reader_;
  std::bitset<kJsonNestingBudget> in_object_;
  std::size_t depth_ = 0;
  std::size_t count_ = 0;
  bool opened_ = false;
};

}  // namespace

std::size_t json_array_element_count(std::string_view input) {
  return ElementCounter(input).count();
}

}  // namespace velmoran
