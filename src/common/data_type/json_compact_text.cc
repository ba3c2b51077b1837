#include "common/data_type/json_compact_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/data_type/json_compact_text_internal.h"
#include "common/data_type/json_value.h"
#include "common/text/row_text_bound.h"

namespace velmoran {
namespace {

// The text written holds at most this much, superseded members included (compact_text_stop).
constexpr std::size_t kTextWithSupersededBound = 2 * kCellTextRoom;

// Offsets within one written object: its text stays within the bound, but for what is written
// between two looks.
using ObjectOffset = std::uint32_t;
static_assert(kTextWithSupersededBound + kCellTextRoom < std::uint64_t{1} << 32);

// A member of a written object: its quoted name, from the object's opening brace.
struct WrittenMember {
  ObjectOffset name = 0;
  ObjectOffset name_size = 0;
  // The first member of a name: the member whose value it shows (itself until the name is
  // repeated). A repeat: kRepeat.
  ObjectOffset latest = 0;
};

constexpr ObjectOffset kRepeat = UINT32_MAX;

// Up to this many names a repeat is looked for one by one, as the tree's reader does.
constexpr std::size_t kLinearNames = 16;

struct WrittenObject {
  std::size_t brace = 0;         // in the text
  std::size_t first_member = 0;  // in the members of all open objects
  std::size_t names = 0;         // first members
  std::size_t dead = 0;          // bytes that its rebuild removes
  // Past kLinearNames, the first members by the hash of their names: open addressing, each
  // slot a member's index + 1 or 0, at most half of them taken.
  std::vector<ObjectOffset> places;
};

// The members of the open objects that are written, innermost last. Each member stays in the
// text as it was written; a repeated name marks what the rebuild of its object removes: the
// value it supersedes, and its own comma, name and colon.
class WrittenObjects {
 public:
  // Bytes of the text that the rebuilds of the open objects remove.
  std::size_t dead() const { return dead_; }

  void open(std::size_t brace) {
    if (open_ == objects_.size()) objects_.emplace_back();
    WrittenObject& object = objects_[open_++];
    object.brace = brace;
    object.first_member = members_.size();
    object.names = 0;
    object.dead = 0;
    object.places.clear();
  }

  // Before a member is written: an object whose superseded members have grown to the half of
  // its text is rebuilt now, so that its text stays within twice what it shows.
  void before_member(std::string& out) {
    WrittenObject& object = innermost();
    if (object.dead > (out.size() - object.brace) / 2) rebuild(out, object);
  }

  // The member whose quoted name is text[name, name + name_size), just written.
  void add(const std::string& out, std::size_t name, std::size_t name_size) {
    WrittenObject& object = innermost();
    const std::string_view quoted(out.data() + name, name_size);
    const std::size_t index = members_.size() - object.first_member;
    const std::optional<std::size_t> first = find(out, object, quoted);
    members_.push_back(WrittenMember{offset(name - object.brace), offset(name_size),
                                     first ? kRepeat : offset(index)});
    if (!first) {
      ++object.names;
      if (object.names == kLinearNames) {
        fill_places(out, object);
      } else if (object.names > kLinearNames) {
        place(out, object, index);
      }
      return;
    }
    WrittenMember& named = members_[object.first_member + *first];
    const std::size_t superseded = std::exchange(named.latest, offset(index));
    const std::size_t removed = value(out, object, superseded).size() + name_size + 2;
    object.dead += removed;
    dead_ += removed;
  }

  // Before its closing brace; `rebuilt` unless the text is full, what is written past the stop
  // being no text to show.
  void close(std::string& out, bool rebuilt) {
    WrittenObject& object = innermost();
    if (rebuilt && object.dead > 0) rebuild(out, object);
    members_.resize(object.first_member);
    --open_;
  }

 private:
  static ObjectOffset offset(std::size_t at) { return static_cast<ObjectOffset>(at); }

  WrittenObject& innermost() { return objects_[open_ - 1]; }

  std::span<WrittenMember> members_of(const WrittenObject& object) {
    return std::span(members_).subspan(object.first_member);
  }

  std::string_view name(const std::string& out, const WrittenObject& object,
                        const WrittenMember& member) const {
    return std::string_view(out).substr(object.brace + member.name, member.name_size);
  }

  // A member's value: from after its colon to the comma of the next member, or to the end of
  // the text for the last.
  std::string_view value(const std::string& out, const WrittenObject& object,
                         std::size_t index) const {
    const std::size_t member = object.first_member + index;
    const std::size_t start = object.brace + members_[member].name + members_[member].name_size + 1;
    const std::size_t end =
        member + 1 < members_.size() ? object.brace + members_[member + 1].name - 1 : out.size();
    return std::string_view(out).substr(start, end - start);
  }

  static std::size_t hash(std::string_view quoted) { return std::hash<std::string_view>{}(quoted); }

  // The index of the first member named `quoted`.
  std::optional<std::size_t> find(const std::string& out, const WrittenObject& object,
                                  std::string_view quoted) {
    const std::span<WrittenMember> members = members_of(object);
    if (object.places.empty()) {
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].latest != kRepeat && name(out, object, members[i]) == quoted) return i;
      }
      return std::nullopt;
    }
    const std::size_t mask = object.places.size() - 1;
    for (std::size_t slot = hash(quoted) & mask;; slot = (slot + 1) & mask) {
      const ObjectOffset taken = object.places[slot];
      if (taken == 0) return std::nullopt;
      if (name(out, object, members[taken - 1]) == quoted) return taken - 1;
    }
  }

  void place(const std::string& out, WrittenObject& object, std::size_t index) {
    if (2 * object.names > object.places.size()) {
      fill_places(out, object);
      return;
    }
    const std::size_t mask = object.places.size() - 1;
    std::size_t slot = hash(name(out, object, members_of(object)[index])) & mask;
    while (object.places[slot] != 0) slot = (slot + 1) & mask;
    object.places[slot] = offset(index + 1);
  }

  // Sets the places of all first members anew, in a table twice as large as they need.
  void fill_places(const std::string& out, WrittenObject& object) {
    object.places.assign(std::bit_ceil(2 * object.names + 1), 0);
    const std::size_t mask = object.places.size() - 1;
    const std::span<WrittenMember> members = members_of(object);
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (members[i].latest == kRepeat) continue;
      std::size_t slot = hash(name(out, object, members[i])) & mask;
      while (object.places[slot] != 0) slot = (slot + 1) & mask;
      object.places[slot] = offset(i + 1);
    }
  }

  // Writes the object's members as the tree shows them, each name once in its first place with
  // its latest value. A member's record is overwritten only once it and every member before it
  // have been copied, and each name's latest member stands at or after its first.
  void rebuild(std::string& out, WrittenObject& object) {
    std::string text;
    text.reserve(out.size() - object.brace - object.dead);
    const std::span<WrittenMember> members = members_of(object);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (members[i].latest == kRepeat) continue;
      if (kept > 0) text.push_back(',');
      const WrittenMember member{offset(1 + text.size()), members[i].name_size, offset(kept)};
      text.append(name(out, object, members[i]));
      text.push_back(':');
      text.append(value(out, object, members[i].latest));
      members[kept++] = member;
    }
    members_.resize(object.first_member + kept);
    out.resize(object.brace + 1);
    out.append(text);
    dead_ -= object.dead;
    object.dead = 0;
    if (!object.places.empty()) fill_places(out, object);
  }

  std::vector<WrittenObject> objects_;  // the first open_ are open, the rest kept for reuse
  std::size_t open_ = 0;
  std::vector<WrittenMember> members_;
  std::size_t dead_ = 0;
};

// An array or object open in the document.
struct OpenLevel {
  bool object = false;
  bool shown = false;    // its brackets are written
  bool writing = false;  // its items are written, until a look finds the text full
  bool first = true;     // no item of it read yet
};

// The document's reader and the levels open in it, walked without recursion: each value read
// is written when the level it is in is writing. The reader's calls are the tree's reader's,
// in its order, so that a failure is its failure.
class CompactTextWriter {
 public:
  CompactTextWriter(std::string& out, std::string_view input, JsonForm form)
      : out_(out), reader_(input, form) {}

  JsonResult<void> write() {
    for (;;) {
      const int first = reader_.peek_token();
      if (first == '[' || first == '{') {
        TRY(open(first));
      } else {
        TRY(scalar(first));
      }
      TRY_ASSIGN(const bool more, next_value());
      if (!more) return reader_.expect_end();
    }
  }

 private:
  // The tree's writer looks at cell_text_full(out); here the text it would have is the one that
  // stays once the superseded members are removed. Once full the text stays as it is: nothing
  // is written or rebuilt, so that it stays past the cap (or past the bound of the text with
  // what is superseded, past the cap as well) and is refused, though superseded members would
  // have made it shorter.
  bool full() {
    grow_long_text_at_a_look(out_);
    stopped_ = stopped_ || out_.size() > stop();
    return stopped_;
  }
  // Where a string stops: what the next look finds full.
  std::size_t stop() const { return compact_text_stop(objects_.dead()); }

  bool writes_value() const { return depth_ == 0 || levels_[depth_ - 1].writing; }

  JsonResult<void> open(int bracket) {
    TRY(reader_.enter_level());
    reader_.advance();
    const bool shown = writes_value();
    const bool object = bracket == '{';
    if (shown) {
      out_.push_back(static_cast<char>(bracket));
      if (object) objects_.open(out_.size() - 1);
    }
    levels_[depth_++] = OpenLevel{object, shown, shown, true};
    return {};
  }

  JsonResult<void> scalar(int first) {
    TRY_ASSIGN(const JsonScalarToken scalar, reader_.read_scalar(first));
    if (!writes_value()) return {};
    switch (scalar.kind) {
      case JsonScalarToken::Kind::Null:
        out_.append("null");
        break;
      case JsonScalarToken::Kind::True:
        out_.append("true");
        break;
      case JsonScalarToken::Kind::False:
        out_.append("false");
        break;
      case JsonScalarToken::Kind::String:
        append_json_string(out_, scalar.text, stop());
        break;
      case JsonScalarToken::Kind::Number:
        // An integer's literal is its decimal text: JSON has no sign "+" nor leading zeros.
        if (scalar.number.kind == JsonNumberToken::Kind::Float) {
          append_json_double(out_, scalar.number.float_value);
        } else {
          out_.append(scalar.text);
        }
        break;
    }
    return {};
  }

  // Moves to the next value due, closing the levels that end before it: false once the
  // outermost value has ended.
  JsonResult<bool> next_value() {
    while (depth_ > 0) {
      OpenLevel& level = levels_[depth_ - 1];
      const bool first = std::exchange(level.first, false);
      if (level.object) {
        TRY_ASSIGN(const bool more, reader_.next_key(first));
        if (more) {
          TRY(member(level, first));
          return true;
        }
        TRY(reader_.close_object());
      } else {
        TRY_ASSIGN(const bool more, reader_.next_element(first));
        if (more) {
          element(level, first);
          return true;
        }
        TRY(reader_.close_array());
      }
      close(level);
    }
    return false;
  }

  void element(OpenLevel& level, bool first) {
    if (level.writing && full()) level.writing = false;
    if (level.writing && !first) out_.push_back(',');
  }

  // A name cut short by the stop is no name to repeat: the text is past the cap for good.
  JsonResult<void> member(OpenLevel& level, bool first) {
    if (level.writing) {
      if (full()) {
        level.writing = false;
      } else {
        objects_.before_member(out_);
      }
    }
    TRY_ASSIGN(const std::string_view name, reader_.read_string());
    if (level.writing) {
      if (!first) out_.push_back(',');
      const std::size_t at = out_.size();
      append_json_string(out_, name, stop());
      if (!full()) objects_.add(out_, at, out_.size() - at);
      out_.push_back(':');
    }
    return reader_.expect_colon();
  }

  void close(const OpenLevel& level) {
    reader_.leave_level();
    if (level.shown) {
      if (level.object) objects_.close(out_, !full());
      out_.push_back(level.object ? '}' : ']');
    }
    --depth_;
  }

  std::string& out_;
  JsonReader reader_;
  // The reader opens at most kJsonNestingBudget - 1 levels.
  std::array<OpenLevel, kJsonNestingBudget> levels_{};
  std::size_t depth_ = 0;
  WrittenObjects objects_;
  bool stopped_ = false;
};

}  // namespace

std::size_t compact_text_stop(std::size_t superseded) {
  return std::min(kCellTextCap + superseded, kTextWithSupersededBound);
}

JsonResult<void> append_json_compact_text(std::string& out, std::string_view input, JsonForm form) {
  const std::size_t entry = out.size();
  JsonResult<void> written = CompactTextWriter(out, input, form).write();
  if (!written.ok()) out.resize(entry);
  return written;
}

}  // namespace velmoran
