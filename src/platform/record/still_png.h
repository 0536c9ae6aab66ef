// still_png.h: a recording of no length, one picture as a PNG. Platform-internal.
#pragma once

#include <memory>
#include <string>

#include "platform/core/internal.h"
#include "platform/record/format.h"
#include "platform/record/frame_sink.h"

namespace qv::record {

std::unique_ptr<FrameSink> open_still_png(int width, int height, int scale, const std::string& path,
                                          const std::string& display_path);

}  // namespace qv::record
