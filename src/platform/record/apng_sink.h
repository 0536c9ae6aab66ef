// apng_sink.h: an animated PNG of every refresh, lossless, written with zlib: the display's 64
// colours as the one palette (so that a palette change is a change of pixels), the first frame
// whole, each later one only over the box of pixels that changed, with the unchanged ones in
// it transparent over the frame before. The frames are compressed on several threads at
// once and written in order; the frame count is put right at the end, so that a recording cut
// short plays as what it holds. Platform-internal.
#pragma once

#include <memory>
#include <string>

#include "platform/core/internal.h"
#include "platform/record/frame_sink.h"

namespace qv::record {

std::unique_ptr<FrameSink> open_apng(int width, int height, int scale, int64_t frames,
                                     const std::string& path, const std::string& display_path);

}  // namespace qv::record
