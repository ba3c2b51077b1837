#include "common/data_type/arrow_types/arrow_buffer_codec.h"

#define LZ4F_STATIC_LINKING_ONLY
#define ZSTD_STATIC_LINKING_ONLY
#include <lz4frame.h>
#include <zstd.h>

#include <algorithm>
#include <memory>

#include "common/data_type/arrow_types/arrow_little_endian.h"

namespace velmoran {

TextResult<ArrowCodec> arrow_codec(int number) {
  if (number == 0) return ArrowCodec::Lz4Frame;
  if (number == 1) return ArrowCodec::Zstd;
  return TextFailure::failure(
      "the buffers are compressed with codec number {}, neither LZ4 frame (0) nor zstd (1)",
      number);
}

TextResult<void> ByteBudget::take(std::uint64_t bytes) {
  if (bytes > left_) {
    return TextFailure::failure("more than the {} bytes left of the limit of {}", left_, limit_);
  }
  left_ -= bytes;
  return {};
}

namespace {

constexpr std::size_t kLengthPrefix = 8;
// The bytes that are not kept pass through this much at a time: one zstd block at most.
constexpr std::size_t kWindowBytes = 128 * 1024;
// Kept bytes are made ready this far ahead of what the data has produced, so that a prefix
// that lies costs no more memory than the data really holds.
constexpr std::uint64_t kKeptStep = 1 << 20;
// A kept range at least this long is decompressed in place; shorter ones, which may lie a
// byte apart, pass through the window and are copied out, so that the decompressor is not
// stepped once for every range.
constexpr std::uint64_t kInPlaceBytes = 4096;

// Output of a decompressor that keeps the bytes of some ranges, one after the other, in memory
// reserved once for all of them, and passes the rest through a window.
class KeptOutput {
 public:
  KeptOutput(std::uint64_t announced, RangeSource& keep, std::uint64_t kept_bytes,
             ArrowMemoryAccount& account)
      : announced_(announced),
        keep_(keep),
        range_(keep.next()),
        kept_(&account),
        window_(&account) {
    kept_.reserve(static_cast<std::size_t>(kept_bytes));
    pass_finished_ranges();
  }

  // Room for the next piece of output; empty when the announced length is reached.
  std::span<std::uint8_t> room() {
    in_window_ = false;
    if (range_ && produced_ >= range_->begin) {
      const auto at = static_cast<std::size_t>(kept_before_ + produced_ - range_->begin);
      const std::uint64_t rest = range_->end - produced_;
      if (at < kept_.size() || rest >= kInPlaceBytes) {
        // Within the capacity reserved: the spans handed out before stay valid.
        if (at == kept_.size()) kept_.resize(at + std::min(kKeptStep, rest));
        return std::span<std::uint8_t>(kept_.data(), kept_.size()).subspan(at);
      }
    }
    if (announced_ == produced_) return {};
    if (window_.empty()) window_.resize(kWindowBytes);
    in_window_ = true;
    return std::span<std::uint8_t>(window_.data(), window_.size())
        .first(std::min<std::uint64_t>(kWindowBytes, announced_ - produced_));
  }
  void produced(std::size_t count) {
    if (in_window_) copy_kept_out_of_window(count);
    produced_ += count;
    pass_finished_ranges();
  }
  std::uint64_t produced() const { return produced_; }
  BlockVector<std::uint8_t> take() && { return std::move(kept_); }

 private:
  // Appends what the ranges keep of the `count` bytes just produced into the window.
  void copy_kept_out_of_window(std::size_t count) {
    const std::uint64_t end = produced_ + count;
    while (range_ && range_->begin < end) {
      const std::uint64_t from = std::max(range_->begin, produced_);
      const std::uint64_t to = std::min(range_->end, end);
      if (from < to) {
        kept_.append(window_.span().subspan(static_cast<std::size_t>(from - produced_),
                                            static_cast<std::size_t>(to - from)));
      }
      if (range_->end > end) break;
      kept_before_ += range_->size();
      range_ = keep_.next();
    }
  }
  void pass_finished_ranges() {
    while (range_ && produced_ >= range_->end) {
      kept_before_ += range_->size();
      range_ = keep_.next();
    }
  }

  std::uint64_t announced_;
  RangeSource& keep_;
  std::optional<ByteRange> range_;  // the first range not produced to its end
  std::uint64_t kept_before_ = 0;   // the kept bytes of the ranges before it
  std::uint64_t produced_ = 0;
  bool in_window_ = false;  // the last room was the window
  BlockVector<std::uint8_t> kept_;
  BlockVector<std::uint8_t> window_;
};

// The decompressors' own memory, from the account: they call back from C, and are told of a
// refusal by a null, which the account remembers to throw once they return, so that the
// failure they report for it is the batch's memory error, not a fault of the data.
void* account_allocate(void* account, std::size_t bytes) {
  return static_cast<ArrowMemoryAccount*>(account)->try_allocate(bytes);
}
void account_free(void* account, void* block) {
  static_cast<ArrowMemoryAccount*>(account)->free_allocated(block);
}

struct Lz4Deleter {
  void operator()(LZ4F_dctx* context) const { LZ4F_freeDecompressionContext(context); }
};
struct ZstdDeleter {
  void operator()(ZSTD_DStream* stream) const { ZSTD_freeDStream(stream); }
};

// One step of a decompressor: consumed input, produced output, whether its frame has ended.
struct Step {
  std::size_t consumed = 0;
  std::size_t produced = 0;
  bool frame_done = false;
};

TextResult<Step> lz4_step(LZ4F_dctx* context, std::span<const std::uint8_t> input,
                          std::span<std::uint8_t> output) {
  std::size_t out_size = output.size();
  std::size_t in_size = input.size();
  const std::size_t hint =
      LZ4F_decompress(context, output.data(), &out_size, input.data(), &in_size, nullptr);
  if (LZ4F_isError(hint)) return TextFailure::failure("LZ4 frame: {}", LZ4F_getErrorName(hint));
  return Step{in_size, out_size, hint == 0};
}

TextResult<Step> zstd_step(ZSTD_DStream* stream, std::span<const std::uint8_t> input,
                           std::span<std::uint8_t> output) {
  ZSTD_inBuffer in{input.data(), input.size(), 0};
  ZSTD_outBuffer out{output.data(), output.size(), 0};
  const std::size_t hint = ZSTD_decompressStream(stream, &out, &in);
  if (ZSTD_isError(hint)) return TextFailure::failure("zstd: {}", ZSTD_getErrorName(hint));
  return Step{in.pos, out.pos, hint == 0};
}

// Runs `step` until the input is used up and the last frame has ended. A step that can
// neither consume nor produce means the data asks for more output than was announced.
template <typename StepFn>
TextResult<BlockVector<std::uint8_t>> run_decompressor(
    StepFn step, std::span<const std::uint8_t> input, std::uint64_t announced, RangeSource& keep,
    std::uint64_t kept_bytes, ArrowMemoryAccount& account, BufferWatch* watch) {
  KeptOutput output(announced, keep, kept_bytes, account);
  bool frame_done = false;
  while (!input.empty() || !frame_done) {
    std::span<std::uint8_t> room = output.room();
    TextResult<Step> stepped = step(input, room);
    account.throw_if_refused();
    TRY_ASSIGN(const Step done, std::move(stepped));
    input = input.subspan(done.consumed);
    if (watch != nullptr) watch->see(room.first(done.produced));
    output.produced(done.produced);
    frame_done = done.frame_done;
    if (done.consumed == 0 && done.produced == 0) {
      if (room.empty() && !frame_done) {
        return TextFailure::failure("the data decompresses to more than the announced {} bytes",
                                    announced);
      }
      if (input.empty()) return TextFailure::failure("the compressed data ends inside a frame");
      return TextFailure::failure("the compressed data does not advance");
    }
  }
  if (output.produced() != announced) {
    return TextFailure::failure("the data decompresses to {} bytes, the prefix announces {}",
                                output.produced(), announced);
  }
  return std::move(output).take();
}

TextResult<BlockVector<std::uint8_t>> decompress(ArrowCodec codec,
                                                 std::span<const std::uint8_t> input,
                                                 std::uint64_t announced, RangeSource& keep,
                                                 std::uint64_t kept_bytes,
                                                 ArrowMemoryAccount& account, BufferWatch* watch) {
  if (codec == ArrowCodec::Lz4Frame) {
    const LZ4F_CustomMem memory{account_allocate, nullptr, account_free, &account};
    const std::unique_ptr<LZ4F_dctx, Lz4Deleter> context(
        LZ4F_createDecompressionContext_advanced(memory, LZ4F_VERSION));
    account.throw_if_refused();
    if (!context) return TextFailure::failure("LZ4 frame: no decompression context");
    return run_decompressor([&](auto in, auto out) { return lz4_step(context.get(), in, out); },
                            input, announced, keep, kept_bytes, account, watch);
  }
  const ZSTD_customMem memory{account_allocate, account_free, &account};
  const std::unique_ptr<ZSTD_DStream, ZstdDeleter> stream(ZSTD_createDStream_advanced(memory));
  const bool ready = stream && !ZSTD_isError(ZSTD_initDStream(stream.get()));
  account.throw_if_refused();
  if (!ready) return TextFailure::failure("zstd: no decompression stream");
  return run_decompressor([&](auto in, auto out) { return zstd_step(stream.get(), in, out); },
                          input, announced, keep, kept_bytes, account, watch);
}

}  // namespace

TextResult<PrefixedArrowBuffer> read_arrow_buffer_prefix(std::span<const std::uint8_t> stored) {
  if (stored.empty()) return PrefixedArrowBuffer{};
  if (stored.size() < kLengthPrefix) {
    return TextFailure::failure(
        "a compressed buffer of {} bytes has no room for its 8-byte length prefix", stored.size());
  }
  const auto announced = load_little_endian<std::int64_t>(stored.data());
  const std::span<const std::uint8_t> payload = stored.subspan(kLengthPrefix);
  if (announced == -1) return PrefixedArrowBuffer{payload, payload.size(), false};
  if (announced < 0) {
    return TextFailure::failure("a compressed buffer announces {} bytes", announced);
  }
  const auto size = static_cast<std::uint64_t>(announced);
  return PrefixedArrowBuffer{payload, size, size != 0 || !payload.empty()};
}

TextResult<BlockVector<std::uint8_t>> decompress_arrow_buffer(
    ArrowCodec codec, const PrefixedArrowBuffer& buffer, RangeSource& keep,
    std::uint64_t kept_bytes, ArrowMemoryAccount& account, BufferWatch* watch) {
  return decompress(codec, buffer.bytes, buffer.uncompressed_size, keep, kept_bytes, account,
                    watch);
}

}  // namespace velmoran
