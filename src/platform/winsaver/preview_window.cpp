// The screensaver's preview: a child window filling the window it is given, our scaler's output
// put into it with SetDIBitsToDevice, and its messages read at each pump.

#include "platform/winsaver/preview_window.h"

#include <windows.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "platform/desktop/sleep.h"
#include "platform/picture/scaler.h"

namespace qv::winsaver {
namespace {

constexpr const wchar_t* kClass = L"QuorvanePreview";

class PreviewBackend : public Backend {
 public:
  explicit PreviewBackend(uintptr_t parent) : parent_(reinterpret_cast<HWND>(parent)) {}

  ~PreviewBackend() override { close(); }

  bool has_display() override { return IsWindow(parent_) != 0; }

  bool open(int /*width*/, int /*height*/, std::string* why) override {
    if (!has_display()) {
      *why = "there is no window to draw the preview in";
      return false;
    }
    if (child_ == nullptr && !make_child(why)) return false;
    picture_ = picture::SoftwarePicture{};
    resize_output();
    return true;
  }

  void close() override {
    if (child_ != nullptr && IsWindow(child_)) DestroyWindow(child_);
    child_ = nullptr;
  }

  void present(const Frame& frame) override {
    if (child_ == nullptr) return;
    picture_.present(frame, &sent_);
    if (IsWindowVisible(child_) == 0) return;
    HDC dc = GetDC(child_);
    for (const FrameRect& r : sent_) blit(dc, r);
    ReleaseDC(child_, dc);
  }

  void pump(KeyQueue& /*keys*/) override {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // A child goes with its parent; the parent's end is checked as well, in case the child's
    // news has not come yet.
    if (gone_ || IsWindow(parent_) == 0) quit_pending_ = true;
    if (child_ != nullptr && !gone_) {
      RECT r{};
      GetClientRect(parent_, &r);
      if (r.right != width_ || r.bottom != height_) {
        MoveWindow(child_, 0, 0, r.right, r.bottom, FALSE);
        resize_output();
      }
    }
  }

  bool take_quit_request() override {
    if (!quit_pending_) return false;
    quit_pending_ = false;
    return true;
  }

  double now() override { return desktop::monotonic_seconds(); }
  void wait_until(double moment) override { desktop::sleep_until(moment); }
  double wait_for_event(double moment) override {
    desktop::sleep_until_message(moment);
    return now();
  }
  void tone(unsigned /*hz*/) override {}
  long clock_seconds() override { return static_cast<long>(std::time(nullptr)); }

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<PreviewBackend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (self != nullptr) self->blit(dc, FrameRect{0, 0, self->width_, self->height_});
        EndPaint(window, &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;  // the picture covers all of it
      case WM_DESTROY:
        if (self != nullptr) self->gone_ = true;
        return 0;
      default:
        return DefWindowProcW(window, message, w, l);
    }
  }

  bool make_child(std::string* why) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = window_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
    RECT r{};
    GetClientRect(parent_, &r);
    child_ = CreateWindowExW(0, kClass, L"Quorvane", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0,
                             r.right, r.bottom, parent_, nullptr, instance, nullptr);
    if (child_ == nullptr) {
      *why =
          "no window could be made in the preview (error " + std::to_string(GetLastError()) + ")";
      return false;
    }
    SetWindowLongPtrW(child_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    gone_ = false;
    return true;
  }

  // A new output of the child's size: the bars and the whole picture painted into it anew.
  void resize_output() {
    RECT r{};
    GetClientRect(child_, &r);
    width_ = std::clamp(static_cast<int>(r.right), 1, picture::kMaxSide);
    height_ = std::clamp(static_cast<int>(r.bottom), 1, picture::kMaxSide);
    output_.assign(static_cast<std::size_t>(width_) * height_, 0xFF000000U);
    picture_.set_output(output_.data(), width_, width_, height_);
    InvalidateRect(child_, nullptr, FALSE);
  }

  // Puts the output rectangle r into the window: the scaler's 0xAARRGGBB words are a 32-bit
  // top-down DIB's pixels as they are.
  void blit(HDC dc, const FrameRect& r) {
    if (output_.empty() || r.w <= 0 || r.h <= 0) return;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width_;
    bi.bmiHeader.biHeight = -height_;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, r.x, r.y, r.w, r.h, r.x, r.y, r.w, r.h, output_.data(), &bi, DIB_RGB_COLORS,
                  SRCCOPY);
  }

  const HWND parent_;
  HWND child_ = nullptr;
  bool gone_ = false;
  bool quit_pending_ = false;
  int width_ = 0, height_ = 0;
  picture::SoftwarePicture picture_;
  std::vector<uint32_t> output_;
  std::vector<FrameRect> sent_;
};

}  // namespace

std::unique_ptr<Backend> make_preview_backend(uintptr_t parent) {
  return std::make_unique<PreviewBackend>(parent);
}

}  // namespace qv::winsaver
