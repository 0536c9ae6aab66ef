// The Wine test's stand-in for the Screen Saver settings: a window of 320 x 240 pixels titled
// "Preview host", with quorvane.scr /p started on it. After SECONDS the window is destroyed, as
// the settings destroy theirs; the screensaver must then end by itself, with status 0.
// Prints "preview started", the size of the screensaver's window found inside the host's
// ("preview window 320x240", or "no preview window"), then "preview ended with status N" (or
// "preview did not end").
//
//   preview_host.exe PATH-TO-QUORVANE.SCR SECONDS

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(window, message, w, l);
}

// Handles the window's messages for `ms` milliseconds.
void pump_for(DWORD ms) {
  const DWORD until = GetTickCount() + ms;
  for (DWORD now = GetTickCount(); now < until; now = GetTickCount()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, until - now, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != 0) DispatchMessageW(&msg);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: preview_host PATH-TO-QUORVANE.SCR SECONDS\n");
    return 2;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"PreviewHost";
  RegisterClassW(&wc);
  RECT frame{0, 0, 320, 240};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowW(L"PreviewHost", L"Preview host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                              40, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                              nullptr, wc.hInstance, nullptr);
  if (window == nullptr) return 1;
  std::string command =
      std::string("\"") + argv[1] + "\" /p " + std::to_string(reinterpret_cast<uintptr_t>(window));
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                     &pi) == 0) {
    std::printf("preview did not start (error %lu)\n", GetLastError());
    return 1;
  }
  std::printf("preview started\n");
  std::fflush(stdout);
  pump_for(static_cast<DWORD>(std::atoi(argv[2]) * 1000));
  if (HWND preview = FindWindowExW(window, nullptr, L"QuorvanePreview", nullptr)) {
    RECT r{};
    GetClientRect(preview, &r);
    std::printf("preview window %ldx%ld\n", r.right, r.bottom);
  } else {
    std::printf("no preview window\n");
  }
  DestroyWindow(window);
  int status = 1;
  if (WaitForSingleObject(pi.hProcess, 5000) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    std::printf("preview ended with status %lu\n", code);
    status = code == 0 ? 0 : 1;
  } else {
    std::printf("preview did not end\n");
    TerminateProcess(pi.hProcess, 1);
  }
  std::fflush(stdout);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return status;
}
