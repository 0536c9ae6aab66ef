// dialog_ids.h: the numbers of the screensaver's resources, shared by its resource script
// (quorvane_scr.rc) and its code. Plain #defines: the resource compiler reads this file too.
#pragma once

// The screensaver's name in the Screen Saver settings' list: string 1, by Windows' convention.
#define QV_IDS_DESCRIPTION 1

#define QV_IDD_SETTINGS 100
#define QV_IDC_MODE 101
#define QV_IDC_DRAW_MODE 102
#define QV_IDC_CLEAR_EVERY 103
#define QV_IDC_AUTOMATIC 104
#define QV_IDC_WARNING 105
#define QV_IDC_REDUCE_FLASHING 106
