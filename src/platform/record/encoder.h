// encoder.h: a recording's file, written through the FFmpeg libraries: the container, the video
// encoder and the sound's, as the format names them (format.h). Frames come as the program's
// pictures (colour numbers and their palette) and are turned here into what the encoder takes.
// Platform-internal.
#pragma once

#include <memory>
#include <string>

#include "platform/core/internal.h"
#include "platform/record/format.h"
#include "platform/record/frame_sink.h"

namespace qv::record {

// Opens `path` for writing the format at a picture of width x height, enlarged `scale` times;
// `display_path` names it in messages. Throws RecordError naming the cause: an encoder this
// system's libraries lack, a file that cannot be made.
std::unique_ptr<FrameSink> open_encoder(const Format& format, int width, int height, int scale,
                                        const std::string& path, const std::string& display_path);

}  // namespace qv::record
