// An image in memory shared with the X server, and the memory itself.

#include "platform/x11/shared_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace qv::x11 {
namespace {

// Errors while our memory is attached: a server that cannot reach it (another machine's)
// answers with an error, which is a refusal here and nothing to report.
int g_attach_errors = 0;
extern "C" int count_attach_error(Display* /*display*/, XErrorEvent* /*e*/) {
  ++g_attach_errors;
  return 0;
}

}  // namespace

bool attach_shared_memory(Display* display, std::size_t bytes, XShmSegmentInfo* shm) {
  *shm = XShmSegmentInfo{};
  shm->shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shm->shmid < 0) return false;
  void* at = shmat(shm->shmid, nullptr, 0);
  bool attached = false;
  if (at != reinterpret_cast<void*>(-1)) {
    shm->shmaddr = static_cast<char*>(at);
    shm->readOnly = False;
    // Errors of earlier requests go to the handler they belong to, before ours takes over.
    XSync(display, False);
    g_attach_errors = 0;
    auto* before = XSetErrorHandler(count_attach_error);
    attached = XShmAttach(display, shm) != 0;
    XSync(display, False);
    XSetErrorHandler(before);
    attached = attached && g_attach_errors == 0;
  }
  // Gone as soon as both sides let go of it, however the program ends.
  shmctl(shm->shmid, IPC_RMID, nullptr);
  if (attached) return true;
  if (at != reinterpret_cast<void*>(-1)) shmdt(at);
  shm->shmaddr = nullptr;
  return false;
}

bool SharedImage::make(Display* display, Window xwindow, int w, int h) {
  drop();
  if (refused_ || w <= 0 || h <= 0 || XShmQueryExtension(display) == 0) return false;
  XWindowAttributes a;
  if (XGetWindowAttributes(display, xwindow, &a) == 0 || a.visual == nullptr ||
      (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor) ||
      a.visual->red_mask != 0xFF0000 || a.visual->green_mask != 0xFF00 ||
      a.visual->blue_mask != 0xFF) {
    return false;
  }
  XImage* image =
      XShmCreateImage(display, a.visual, static_cast<unsigned>(a.depth), ZPixmap, nullptr, &shm_,
                      static_cast<unsigned>(w), static_cast<unsigned>(h));
  if (image == nullptr) return false;
  // Our 0xAARRGGBB words are the server's pixels only in our own byte order.
  const uint32_t one = 1;
  const int ours = *reinterpret_cast<const uint8_t*>(&one) == 1 ? LSBFirst : MSBFirst;
  if (image->bits_per_pixel != 32 || image->bytes_per_line != w * 4 || image->byte_order != ours) {
    XDestroyImage(image);
    return false;
  }
  if (!attach_shared_memory(display, static_cast<std::size_t>(w) * h * 4, &shm_)) {
    XDestroyImage(image);
    // Memory that was made but could not be attached (a server that cannot reach ours) will
    // not be later either; memory that could not be made is asked for again at the next size.
    refused_ = shm_.shmid >= 0;
    shm_ = XShmSegmentInfo{};
    return false;
  }
  image->data = shm_.shmaddr;
  display_ = display;
  window_ = xwindow;
  gc_ = XCreateGC(display, xwindow, 0, nullptr);
  image_ = image;
  pixels_ = reinterpret_cast<uint32_t*>(shm_.shmaddr);
  room_ = static_cast<std::size_t>(w) * h;
  width_ = w;
  height_ = h;
  return true;
}

void SharedImage::drop() {
  awaiting_ = false;
  if (image_ == nullptr) return;
  XShmDetach(display_, &shm_);
  XSync(display_, False);
  shmdt(shm_.shmaddr);
  XFreeGC(display_, gc_);
  image_->data = nullptr;  // ours, not Xlib's to free
  XDestroyImage(image_);
  image_ = nullptr;
  gc_ = nullptr;
  shm_ = XShmSegmentInfo{};
  pixels_ = nullptr;
  room_ = 0;
  width_ = height_ = 0;
}

void SharedImage::put(std::size_t at, int x, int y, int w, int h, bool last) {
  if (image_ == nullptr || w <= 0 || h <= 0 || at + static_cast<std::size_t>(w) * h > room_) {
    return;
  }
  // The server takes an image's rows to be its width apart: a header of our own for this
  // rectangle, over the same memory.
  XImage part = *image_;
  part.width = w;
  part.height = h;
  part.bytes_per_line = w * 4;
  part.data = reinterpret_cast<char*>(pixels_ + at);
  const bool tell = completion_ && last;
  if (tell) {
    awaiting_ = true;
    awaited_ = XNextRequest(display_);
  }
  XShmPutImage(display_, window_, gc_, &part, 0, 0, x, y, static_cast<unsigned>(w),
               static_cast<unsigned>(h), tell ? True : False);
}

void SharedImage::finish() {
  if (image_ != nullptr && !completion_) XSync(display_, False);
}

// Any event or reply carries the number of the last request the server had done when it sent
// it; the completion event of the last put carries that put's own. By the next present it has
// nearly always come, and reading what is there costs no sleep; only where it has not is the
// server asked to finish.
void SharedImage::wait_until_read() {
  if (!awaiting_) return;
  awaiting_ = false;
  if (XLastKnownRequestProcessed(display_) >= awaited_) return;
  XEventsQueued(display_, QueuedAfterReading);
  if (XLastKnownRequestProcessed(display_) >= awaited_) return;
  XSync(display_, False);
}

void SharedImage::present(picture::SoftwarePicture& picture, const Frame& frame, bool shown,
                          bool whole) {
  shown = shown && ready();
  if (shown) wait_until_read();
  // Where nothing is to be sent piece by piece, the frame only goes into the picture.
  const bool pieces = shown && !whole;
  const bool packed =
      picture.present_packed(frame, pieces ? pixels_ : nullptr, pieces ? room_ : 0, &sent_, &at_);
  if (!shown) return;
  if (whole || !packed) {
    send_whole(picture);
    return;
  }
  if (sent_.empty()) return;
  for (std::size_t i = 0; i < sent_.size(); ++i) {
    put(at_[i], sent_[i].x, sent_[i].y, sent_[i].w, sent_[i].h, i + 1 == sent_.size());
  }
  finish();
}

void SharedImage::send_whole(picture::SoftwarePicture& picture) {
  if (!ready()) return;
  wait_until_read();
  picture.paint_whole(pixels_, width_);
  put(0, 0, 0, width_, height_, true);
  finish();
}

}  // namespace qv::x11
