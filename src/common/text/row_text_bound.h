// What one row of a result table may hold, and where the writers of cell texts stop.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace velmoran {

// The most bytes that the cell texts of one row of a result table may hold. No terminal
// table shows a row this long, and it bounds what one row costs however far its texts
// outgrow the bytes they come from (a label shown for every key, the indentation of a deeply
// nested catalog record).
inline constexpr std::size_t kRowTextBound = std::size_t{256} << 20;

// What a table holds before its open row: the rows it keeps below its budget.
inline constexpr std::size_t kHeldTextSlack = std::size_t{4} << 20;

// The writers of value texts write nothing more into a text longer than this. A table's text
// is the rows it keeps and the open row, so a text this long holds a row past kRowTextBound,
// which the table refuses: a writer that stops never leaves a shortened cell to be shown.
inline constexpr std::size_t kCellTextCap = kRowTextBound + kHeldTextSlack;

// What a writer writes at most between two looks at cell_text_full, one text of the answer
// copied whole aside, and so how far it passes kCellTextCap; the room of a text as far as the
// writers go.
inline constexpr std::size_t kTextBetweenLooks = std::size_t{4} << 20;
inline constexpr std::size_t kCellTextRoom = kCellTextCap + kTextBetweenLooks;

// Up to this a text grows as strings do, by doubling its buffer when it is full, so a short
// text takes only about what it uses.
inline constexpr std::size_t kLongCellText = std::size_t{16} << 20;

// The room a longer text takes to hold `size` bytes: the least of kLongCellText grown by half
// again, step by step, that holds them; past half of kCellTextRoom, kCellTextRoom itself. The
// steps depend on the size alone, so a fill that repeats another takes the same rooms.
std::size_t long_text_room(std::size_t size);

// Moves a long text into a string of its own reserved to long_text_room(size): a string
// asked for more room takes at least twice what it had. So a long text of up to half a row's
// room holds at most half again what it uses, and the copies of its growths add up to about
// twice its length. A move holds the old buffer beside the copy of the text: the last move,
// of at most 121.5 MiB into the room of a row, 264 MiB, copies no more than that, where
// doubling near the cap would copy a text of 180 MiB or more and make 364 MiB of it; untouched
// until written, the rest of the room is only charged, not resident. Nothing is reserved ahead
// of what is written below half a row's room, so the budget is charged for what a text holds,
// not for the room of the longest row.
[[gnu::noinline]] void grow_long_text(std::string& text, std::size_t size);

// At a look, a long text with less than kTextBetweenLooks left grows by one step, so that a
// writer writes up to its next look without outgrowing its buffer.
inline void grow_long_text_at_a_look(std::string& text) {
  if (text.size() > kLongCellText && text.capacity() - text.size() < kTextBetweenLooks &&
      text.capacity() < kCellTextRoom && text.size() <= kCellTextCap) [[unlikely]] {
    grow_long_text(text, text.size() + kTextBetweenLooks);
  }
}

// Whether a writer is to write nothing more into `text`: each writer's look is also where a
// long text grows (grow_long_text_at_a_look).
inline bool cell_text_full(std::string& text) {
  grow_long_text_at_a_look(text);
  return text.size() > kCellTextCap;
}

// append_cell_text where the writer's text or the text appended is long: cut where the
// writer's text passes kCellTextCap by one byte, and a text longer than a look leaves room for
// takes its step first, so that it never outgrows its buffer by doubling.
[[gnu::noinline]] void append_long_cell_text(std::string& out, std::string_view text);

// Appends a text of the answer to a writer's text, cut where it passes kCellTextCap by one
// byte: the rest would make no difference, the text being refused whole. Both shorter than
// kLongCellText, neither a cut nor a step can be needed.
inline void append_cell_text(std::string& out, std::string_view text) {
  if (out.size() >= kLongCellText || text.size() >= kLongCellText) [[unlikely]] {
    return append_long_cell_text(out, text);
  }
  out.append(text);
}

// A writer of a text that grows as it is written, several bytes for one (a repair, an escape):
// it appends `text` to `out` until `out` holds more than `stop` bytes, a character's text
// past it at the most, and gives how many bytes of `text` it read.
using GrowingTextWriter = std::size_t (*)(std::string& out, std::string_view text,
                                          std::size_t stop);

// What append_growing_cell_text has `write` write between two looks: a character's text more
// still stays within kTextBetweenLooks.
inline constexpr std::size_t kGrowingTextPiece = kTextBetweenLooks / 2;

// Appends `text` by `write` up to kCellTextCap, in pieces with a look at cell_text_full before
// each. Written at once, a text of the answer that expands near the cap would outgrow its
// buffer between two looks and double it, costing twice the row, instead of growing it by a
// step (grow_long_text).
inline void append_growing_cell_text(std::string& out, std::string_view text,
                                     GrowingTextWriter write) {
  while (!text.empty() && !cell_text_full(out)) {
    text.remove_prefix(write(out, text, std::min(out.size() + kGrowingTextPiece, kCellTextCap)));
  }
}

// How far past kCellTextCap a writer's text may reach when it stops. Every loop of the writers
// over the answer's items or characters looks at cell_text_full before each, and every text of
// the answer is cut (append_cell_text, or append_growing_cell_text for an escape or a repair).
// Past the cap a writer then writes only marks of a fixed size: the one that crossed it (at
// most a pretty catalog line's indentation, 4 bytes for each record, list or tuple open, about
// 7 KiB at the decoders' deepest), the rest of the item it is in (an edge key's names and
// numbers, some 200 bytes) and what closes each level of nesting around it (at most 22 bytes,
// a path with properties; values nest at most 1,024 levels, the MessagePack budget, the
// deepest of the decoders). That is some 30 KiB; the bound is one piece of the table.
inline constexpr std::size_t kCellTextStopSlack = std::size_t{4} << 20;

}  // namespace velmoran
