// A recording of no length as one picture (Kind::kPng): the first frame, as a palette PNG in
// the 16 colours, stretched to 4:3 as an animated PNG's frames are.

#include "platform/record/still_png.h"

#include <cstdio>
#include <vector>

#include "platform/core/shown.h"
#include "platform/desktop/screenshot.h"
#include "platform/picture/blocks.h"

namespace qv::record {
namespace {

// Scales the first frame into memory of its own and writes the PNG only in finish(), so a
// recording given up before then writes nothing here. Later frames and all sound are ignored.
class StillPng : public FrameSink {
 public:
  StillPng(int width, int height, int scale, const std::string& path,
           const std::string& display_path)
      : path_(path), display_path_(display_path) {
    // The name here only selects the format whose geometry is wanted; the picture itself goes to
    // path_.
    const Geometry g = geometry_for(*format_for("still.png", 0), width, height, scale);
    blocks_.configure(width, height, scale, g.four_thirds);
    pixels_.resize(static_cast<std::size_t>(blocks_.output_width()) * blocks_.output_height());
  }

  void frame(int64_t index, const Frame& picture, std::span<const int16_t>) override {
    if (index != 0) return;
    blocks_.scale(picture.pixels, picture.width, pixels_.data(), blocks_.output_width());
    // This copies the frame's pointers too, and the recorder reuses its buffers for later
    // pictures, so picture_ is pointed at pixels_ and its list of changes dropped.
    picture_ = picture;
    picture_.pixels = pixels_.data();
    picture_.width = blocks_.output_width();
    picture_.height = blocks_.output_height();
    picture_.changed = nullptr;
  }

  void finish() override {
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    std::string why;
    if (out == nullptr) throw RecordError("cannot write " + display_path_);
    const bool written = desktop::write_png(picture_, out, &why);
    // Closed whether or not the write succeeded. Bytes stdio still holds go out here, so a full
    // disk may show only now.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
      throw RecordError("cannot write " + display_path_ + (why.empty() ? "" : ": " + why));
    }
  }

 private:
  std::string path_, display_path_;
  picture::BlockScaler blocks_;
  std::vector<uint8_t> pixels_;
  Frame picture_{};
};

}  // namespace

std::unique_ptr<FrameSink> open_still_png(int width, int height, int scale, const std::string& path,
                                          const std::string& display_path) {
  return std::make_unique<StillPng>(width, height, scale, path, display_path);
}

}  // namespace qv::record
