// The screensaver's settings dialog, laid out in quorvane_scr.rc.

#include "platform/winsaver/settings_dialog.h"

#include <windows.h>

#include <cwchar>

#include "platform/winsaver/dialog_ids.h"
#include "platform/winsaver/settings.h"

namespace qv::winsaver {
namespace {

// The choices in the lists' order; the display list's first is VGA 640x480, the default.
constexpr const wchar_t* kModes[] = {L"VGA 640x480", L"VGA 640x350", L"EGA 640x350"};
// The mode number stored for each entry of kModes, index for index: entry 0, VGA 640x480, is mode
// 3. A change to one array needs the same change to the other.
constexpr int kModeOfEntry[] = {3, 2, 1};
// Here an entry's index is itself the stored draw mode, so the order cannot change without
// changing what saved settings mean.
constexpr const wchar_t* kDrawModes[] = {
    L"Changing now and then", L"Lines", L"Circles", L"Arcs", L"Filled circles", L"Filled ellipses"};

// Fills the two lists before selecting in them, since a selection can only name an entry that is
// already there.
void fill(HWND dialog, const Settings& s) {
  const HWND modes = GetDlgItem(dialog, QV_IDC_MODE);
  for (int i = 0; i < 3; ++i) {
    SendMessageW(modes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kModes[i]));
    // Mode 1, for example, selects entry 2, EGA 640x350.
    if (kModeOfEntry[i] == s.mode) SendMessageW(modes, CB_SETCURSEL, i, 0);
  }
  const HWND draw = GetDlgItem(dialog, QV_IDC_DRAW_MODE);
  for (const wchar_t* name : kDrawModes) {
    SendMessageW(draw, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  SendMessageW(draw, CB_SETCURSEL, s.draw_mode, 0);
  SetDlgItemInt(dialog, QV_IDC_CLEAR_EVERY, static_cast<UINT>(s.clear_every), FALSE);
  // Five characters are enough for 86400 but also let 99999 be typed, so read() still checks the
  // range.
  SendDlgItemMessageW(dialog, QV_IDC_CLEAR_EVERY, EM_SETLIMITTEXT, 5, 0);
  CheckDlgButton(dialog, QV_IDC_AUTOMATIC, s.automatic ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, QV_IDC_REDUCE_FLASHING, s.reduce_flashing ? BST_CHECKED : BST_UNCHECKED);
}

// The dialog's settings, or false (with the field that is wrong focused and a message shown)
// when the clear interval is no number of seconds it takes.
bool read(HWND dialog, Settings* s) {
  const LRESULT mode = SendDlgItemMessageW(dialog, QV_IDC_MODE, CB_GETCURSEL, 0, 0);
  // With nothing selected CB_GETCURSEL gives CB_ERR, which is -1; that and any other index outside
  // the list become the default, VGA 640x480.
  s->mode = mode >= 0 && mode < 3 ? kModeOfEntry[mode] : 3;
  const LRESULT draw = SendDlgItemMessageW(dialog, QV_IDC_DRAW_MODE, CB_GETCURSEL, 0, 0);
  s->draw_mode = draw >= 0 && draw <= 5 ? static_cast<int>(draw) : 0;
  s->automatic = IsDlgButtonChecked(dialog, QV_IDC_AUTOMATIC) == BST_CHECKED;
  s->reduce_flashing = IsDlgButtonChecked(dialog, QV_IDC_REDUCE_FLASHING) == BST_CHECKED;
  BOOL ok = FALSE;
  // The last argument asks for an unsigned number. ok tells an empty or unreadable field from a
  // typed 0, as both return 0.
  const UINT seconds = GetDlgItemInt(dialog, QV_IDC_CLEAR_EVERY, &ok, FALSE);
  if (ok == FALSE || seconds > static_cast<UINT>(kLongestClear)) {
    MessageBoxW(dialog, L"Clear the screen every: a number of seconds from 0 (never) to 86400.",
                L"Quorvane", MB_OK | MB_ICONWARNING);
    // The wrong number selected, to be typed over.
    SetFocus(GetDlgItem(dialog, QV_IDC_CLEAR_EVERY));
    // From 0 to -1 selects the whole text.
    SendDlgItemMessageW(dialog, QV_IDC_CLEAR_EVERY, EM_SETSEL, 0, -1);
    return false;
  }
  // The interval is set last, so after a false return s holds the other four choices but not this
  // one.
  s->clear_every = static_cast<long>(seconds);
  return true;
}

// TRUE means that the message was handled, FALSE leaves it to the system's dialog handling. Only
// EndDialog closes the dialog.
INT_PTR CALLBACK dialog_proc(HWND dialog, UINT message, WPARAM w, LPARAM /*l*/) {
  switch (message) {
    case WM_INITDIALOG:
      // Loaded anew each time the dialog opens, so it shows what is stored now, with defaults for
      // the rest.
      fill(dialog, load_settings());
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(w) == IDOK) {
        Settings s;
        // Returning without EndDialog keeps the dialog open with the user's entries, here and when
        // the save fails.
        if (!read(dialog, &s)) return TRUE;
        if (!save_settings(s)) {
          MessageBoxW(dialog, L"The settings could not be stored.", L"Quorvane",
                      MB_OK | MB_ICONERROR);
          return TRUE;
        }
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(w) == IDCANCEL) {
        // Nothing has been written by this point, so the stored settings stay as they were.
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

// Modal: it returns once dialog_proc calls EndDialog. The owner's number comes from the command
// line and may name no window, in which case the dialog opens without an owner. A dialog that
// could not be made returns 0 or -1, neither of them IDOK, and so counts as not stored.
bool run_settings_dialog(uintptr_t owner) {
  const HWND parent = reinterpret_cast<HWND>(owner);
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(QV_IDD_SETTINGS),
                         parent != nullptr && IsWindow(parent) ? parent : nullptr, dialog_proc,
                         0) == IDOK;
}

}  // namespace qv::winsaver
