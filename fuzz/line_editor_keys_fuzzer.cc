// Feeds arbitrary terminal bytes to the line editor's key decoder and applies the keys to a
// line with a small history, drawing it after every key on a terminal whose size the first
// two bytes choose. Whatever is typed, the line stays UTF-8 within its limit, with the cursor
// on a character boundary inside it, and a yank stays inside the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/utf8.h"
#include "main/line_editor/line_editor_drawing.h"
#include "main/line_editor/line_editor_keys.h"

namespace {

constexpr std::size_t kDrawnEveryKey = 256;
// Longer lines are not drawn even at the end: drawing a full line costs more than the keys
// that filled it, and the layout of a line does not change with its length beyond this.
constexpr std::size_t kDrawnAtEnd = std::size_t{64} << 10;
// A key may take time in proportion to its line and the history: a word move scans the
// line, an edit copies it for undo, a search scans the history. So 64 KiB of keys on a full
// line take minutes under the sanitizers with nothing wrong. A run stops once its keys have
// crossed this much text in all; a key that costs more than its text still shows.
constexpr std::size_t kCrossedBytesPerRun = std::size_t{4} << 20;

// The whole line is validated once the keys since the last time make up its size in this
// many bytes each, and at the end of the line: every key would cost as much as its line.
constexpr std::size_t kValidatedBytesPerKey = 4096;

std::size_t history_bytes(const velmoran::EditorHistory& history) {
  std::size_t bytes = 0;
  for (const std::string& entry : history.entries()) bytes += entry.size();
  return bytes;
}

void check(const velmoran::LineState& state, bool validate) {
  const bool cursor_inside = state.cursor <= state.text.size();
  const bool on_boundary =
      state.cursor == state.text.size() ||
      (cursor_inside &&
       !velmoran::is_utf8_continuation_byte(static_cast<unsigned char>(state.text[state.cursor])));
  const bool yank_inside = state.last_key != velmoran::LastKey::Yanked ||
                           state.yank_start + state.yank_length <= state.text.size();
  const bool within_limit = state.text.size() <= velmoran::kMaxLineBytes;
  if (!cursor_inside || !on_boundary || !yank_inside || !within_limit ||
      (validate && !velmoran::is_valid_utf8(state.text))) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const velmoran::TerminalSize terminal{data[0] % 64u, data[1] % 16u};
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  velmoran::EditorHistory history;
  history.add("match (n)\nreturn n;");
  history.add("create (x {name: 'caf\xc3\xa9'});");
  velmoran::LineState state = velmoran::LineState::start(history);
  velmoran::LineDrawing drawing("root@velmoran [2]> ");
  velmoran::KeyDecoder decoder;
  std::vector<velmoran::Key> keys;
  std::size_t crossed = 0;
  std::size_t keys_unvalidated = 0;
  for (std::size_t at = 0; at < bytes.size() && crossed < kCrossedBytesPerRun; ++at) {
    keys.clear();
    decoder.feed(bytes[at], keys);
    if (at + 1 == bytes.size()) {
      if (std::optional<velmoran::Key> key = decoder.pause(true)) keys.push_back(*key);
    }
    for (const velmoran::Key& key : keys) {
      const velmoran::KeyOutcome outcome = velmoran::apply_key(state, key, history);
      ++keys_unvalidated;
      const bool validate = outcome == velmoran::KeyOutcome::Accepted ||
                            keys_unvalidated * kValidatedBytesPerKey >= state.text.size();
      check(state, validate);
      if (validate) keys_unvalidated = 0;
      if (outcome == velmoran::KeyOutcome::ScreenCleared) (void)drawing.clear_screen();
      if (outcome == velmoran::KeyOutcome::Accepted) {
        history.add(state.text);
        state = velmoran::LineState::start(history, std::move(state.kills));
      }
      // Long lines are drawn once at the end, so that a run stays linear in its input.
      if (state.text.size() < kDrawnEveryKey) {
        (void)drawing.redraw(">> ", state.text, state.cursor, terminal);
      }
      crossed += state.text.size() + history_bytes(history);
    }
  }
  check(state, /*validate=*/true);
  if (state.text.size() <= kDrawnAtEnd) (void)drawing.finish(">> ", state.text, terminal);
  return 0;
}
