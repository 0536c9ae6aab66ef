#include "platform/desktop/screenshot.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/desktop/files.h"

namespace qv::desktop {
namespace {

// libpng reports an error by calling this and then jumping back to write_rows' setjmp; the
// message is kept for the user.
void on_png_error(png_structp png, png_const_charp message) {
  auto* why = static_cast<std::string*>(png_get_error_ptr(png));
  *why = message;
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// The encoder's output written by us, so that a failed write is told by its cause (a full disk:
// "No space left on device").
void write_data(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::FILE*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, out) != length) {
    png_error(png, std::strerror(errno != 0 ? errno : EIO));
  }
}

void flush_data(png_structp png) {
  auto* out = static_cast<std::FILE*>(png_get_io_ptr(png));
  if (std::fflush(out) != 0) png_error(png, std::strerror(errno != 0 ? errno : EIO));
}

// The part that libpng may jump out of: only plain data lives here, so that nothing with a
// destructor is skipped by the jump.
bool write_rows(png_structp png, png_infop info, const Frame& frame, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
               static_cast<png_uint_32>(frame.height), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i].red = static_cast<png_byte>(frame.rgb[i] >> 16);
    palette[i].green = static_cast<png_byte>(frame.rgb[i] >> 8);
    palette[i].blue = static_cast<png_byte>(frame.rgb[i]);
  }
  png_set_PLTE(png, info, palette, 16);
  // The picture fills a 4:3 screen: a pixel is 4/width wide and 3/height tall, so there are
  // 3·width pixels across for every 4·height down (48:35 for 640x350, square for 640x480).
  const int across = 3 * frame.width;
  const int down = 4 * frame.height;
  const int common = std::gcd(across, down);
  png_set_pHYs(png, info, static_cast<png_uint_32>(across / common),
               static_cast<png_uint_32>(down / common), PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  png_set_packing(png);  // a byte per pixel in, two pixels to the byte in the file
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

// The local date and time as YYYYMMDD-HHMMSS.
std::string stamp(std::time_t when) {
  const std::tm local = local_time(when);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

bool write_png(const Frame& frame, std::FILE* out, std::string* why) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, why, on_png_error, on_png_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    *why = "not enough memory";
    return false;
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(frame.height));
  for (int y = 0; y < frame.height; ++y) {
    // libpng only reads the rows it is given; its interface takes them without const.
    rows[static_cast<std::size_t>(y)] =
        const_cast<png_bytep>(frame.pixels + static_cast<std::size_t>(y) * frame.width);
  }
  png_set_write_fn(png, out, write_data, flush_data);
  const bool ok = write_rows(png, info, frame, rows.data());
  png_destroy_write_struct(&png, &info);
  return ok;
}

Frame at_four_by_three(const Frame& frame, std::vector<uint8_t>* pixels) {
  const int height = frame.width * 3 / 4;
  if (frame.height == height || frame.height <= 0) return frame;
  const auto width = static_cast<std::size_t>(frame.width);
  pixels->resize(width * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // The row whose middle lies nearest this row's middle.
    const int from =
        static_cast<int>((2 * static_cast<int64_t>(y) + 1) * frame.height / (2 * height));
    std::memcpy(pixels->data() + static_cast<std::size_t>(y) * width,
                frame.pixels + static_cast<std::size_t>(from) * width, width);
  }
  Frame shaped = frame;
  shaped.pixels = pixels->data();
  shaped.height = height;
  shaped.changed = nullptr;
  shaped.changed_count = 0;
  return shaped;
}

bool save_picture(const Frame& frame, const std::string& folder, std::time_t when,
                  std::string* path, std::string* why) {
  const std::string base = in_folder(folder, "quorvane-" + stamp(when));
  std::FILE* out = nullptr;
  for (int n = 1; out == nullptr && n <= 1000; ++n) {
    *path = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
    out = create_new_file(*path);
    if (out == nullptr && errno != EEXIST) break;
  }
  if (out == nullptr) {
    *why = std::strerror(errno);
    return false;
  }
  bool ok = write_png(frame, out, why);
  if (ok && std::fflush(out) != 0) {
    *why = std::strerror(errno);
    ok = false;
  }
  if (std::fclose(out) != 0 && ok) {
    *why = std::strerror(errno);
    ok = false;
  }
  // A picture half written is no picture: nothing is left behind.
  if (!ok) remove_file(*path);
  return ok;
}

}  // namespace qv::desktop
