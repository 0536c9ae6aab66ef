// The Windows screensaver's settings in the registry.

#include "platform/winsaver/settings.h"

#include <windows.h>

namespace qv::winsaver {
namespace {

constexpr const wchar_t* kKey = L"Software\\Quorvane\\Screensaver";

// A DWORD value within [low, high], else `fallback`.
long read_value(HKEY key, const wchar_t* name, long low, long high, long fallback) {
  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  // The buffer holds four bytes, so longer data makes the query fail, while shorter data or
  // another type is caught by the two checks after it. A missing value fails the query too.
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value) {
    return fallback;
  }
  // The upper bound is compared unsigned, before the cast: 0xFFFFFFFF is refused as too large
  // rather than turned into -1. For ClearEvery, 86400 passes and 86401 gives the fallback.
  if (value > static_cast<DWORD>(high) || static_cast<long>(value) < low) return fallback;
  return static_cast<long>(value);
}

bool write_value(HKEY key, const wchar_t* name, long value) {
  const auto v = static_cast<DWORD>(value);
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) ==
         ERROR_SUCCESS;
}

}  // namespace

Settings load_settings() {
  Settings s;
  HKEY key = nullptr;
  // Before the first save there is no key, and the struct's own defaults are the answer.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return s;
  // Each fallback is the default still held in s, so one bad value does not disturb the others.
  // These ranges must agree with what the dialog can store.
  s.mode = static_cast<int>(read_value(key, L"DisplayMode", 1, 3, s.mode));
  s.draw_mode = static_cast<int>(read_value(key, L"DrawMode", 0, 5, s.draw_mode));
  s.clear_every = read_value(key, L"ClearEvery", 0, kLongestClear, s.clear_every);
  s.automatic = read_value(key, L"Automatic", 0, 1, s.automatic ? 1 : 0) != 0;
  s.reduce_flashing = read_value(key, L"ReduceFlashing", 0, 1, s.reduce_flashing ? 1 : 0) != 0;
  RegCloseKey(key);
  return s;
}

bool save_settings(const Settings& s) {
  HKEY key = nullptr;
  // Creates the key on the first save and opens it on later ones.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  // The first write that fails stops the rest; values written before it stay in the registry.
  const bool ok = write_value(key, L"DisplayMode", s.mode) &&
                  write_value(key, L"DrawMode", s.draw_mode) &&
                  write_value(key, L"ClearEvery", s.clear_every) &&
                  write_value(key, L"Automatic", s.automatic ? 1 : 0) &&
                  write_value(key, L"ReduceFlashing", s.reduce_flashing ? 1 : 0);
  RegCloseKey(key);
  return ok;
}

}  // namespace qv::winsaver
