// A format as the glue written once over both formats sees it, as generic code is compiled
// once per implementation: where it reads from, its results, how a failure passes up as a
// result of another type, and its readers by type. The engines themselves stay apart.
#pragma once

#include <utility>

#include "common/text/result.h"

namespace velmoran {

template <typename InputType, typename Error, template <typename> class ReaderOf>
struct DecodeFormat {
  using Input = InputType;
  template <typename T>
  using Result = velmoran::Result<T, Error>;
  template <typename T>
  using ReadOf = ReaderOf<T>;

  // Out of line, so that the frames of the readers recursing through nested input hold no
  // copies of the error.
  template <typename T>
  [[gnu::noinline]] static Result<T> failed(Error&& error) {
    return fail(std::move(error));
  }
};

}  // namespace velmoran
