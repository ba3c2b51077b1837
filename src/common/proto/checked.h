// A field read as a T and kept not at all: every failure a T's decode gives is given, but
// nothing is built, so that what the client never uses costs no memory however large it is.
// Its merge is the walk of the decoders (messages_decode_internal.h) with nothing to fill.
#pragma once

namespace velmoran {

template <typename T>
struct Checked {
  friend bool operator==(const Checked&, const Checked&) = default;
};

}  // namespace velmoran
