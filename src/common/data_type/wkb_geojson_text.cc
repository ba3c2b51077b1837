// append_wkb_geojson: the GeoJSON text of a well-known binary geometry written as it is walked.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/data_type/geometry_geojson.h"
#include "common/data_type/wkb_reader.h"
#include "common/data_type/wkb_walker_internal.h"
#include "common/text/row_text_bound.h"

namespace velmoran {
namespace {

// Writes each step as append_geometry_geojson writes the part of the geometry it stands for.
// Once the text is full at an item, the rest of that list is walked unwritten, and its closing
// bracket and what closes around it are written, as the geometry's writer, which stops that
// list's loop there, writes them.
class WkbTextSink {
 public:
  static constexpr bool kReadsCoordinates = true;

  explicit WkbTextSink(std::string& out) : out_(out) {}

  void frame_open(GeometryType type) {
    if (!muted()) append_geojson_frame_open(out_, type);
  }
  void frame_close() {
    if (!muted()) out_.push_back('}');
  }
  void list_open(std::uint32_t) {
    if (!muted()) out_.push_back('[');
    ++depth_;
  }
  void list_close() {
    if (depth_ == muted_depth_) muted_depth_ = 0;
    if (!muted()) out_.push_back(']');
    --depth_;
  }
  void item(std::uint32_t index) {
    if (muted()) return;
    if (cell_text_full(out_)) {
      muted_depth_ = depth_;
    } else if (index > 0) {
      out_.push_back(',');
    }
  }
  // The first ring, the exterior, is written without a look.
  void ring(std::uint32_t index) {
    if (index > 0) item(index);
  }
  void coord(Coord coord) {
    if (!muted()) append_geojson_position(out_, coord);
  }

 private:
  bool muted() const { return muted_depth_ != 0; }

  std::string& out_;
  std::size_t depth_ = 0;        // of the lists open
  std::size_t muted_depth_ = 0;  // of the list whose items are left unwritten; 0: none
};

}  // namespace

Result<void> append_wkb_geojson(std::string& out, std::span<const std::uint8_t> bytes) {
  const std::size_t entry_size = out.size();
  WkbTextSink sink(out);
  WkbWalker walker(bytes, sink);
  if (walker.walk()) return {};
  out.resize(entry_size);
  return fail(wkb_fault_error(walker.fault()));
}

}  // namespace velmoran
