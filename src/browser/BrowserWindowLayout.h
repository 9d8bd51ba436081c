#pragma once

#include "widgets/DesignedArea.h"

#include <QRect>
#include <QSize>

// The device browser window's designed look: the window, then its controls in
// creation order with their places (in the designed 600 x 400 content area), the
// edges they are locked to and their tab order.
namespace BrowserWindowLayout {

inline constexpr const char* kTitle = "OSN File Browser";
inline constexpr QSize kSize(600, 400);
inline constexpr QSize kMinSize(64, 64);
inline constexpr QSize kMaxSize(32000, 32000);

struct Control {
  const char* Name;
  QRect Rect;
  int Locks;
  int TabIndex;  // -1: takes no focus
};

inline constexpr Control kBLB{"BLB", QRect(20, 47, 560, 304), LockAll, 0};
inline constexpr Control kOpenBtn{"OpenBtn", QRect(20, 363, 80, 20), LockLeft | LockBottom, 1};
inline constexpr Control kCancelBtn{"CancelBtn", QRect(112, 363, 80, 20), LockLeft | LockBottom, 2};
inline constexpr Control kOrivenPU{"OrivenPU", QRect(96, 15, 157, 20), LockLeft | LockTop, 3};
inline constexpr Control kDriveLbl{"DriveLbl", QRect(20, 14, 70, 20), LockLeft | LockTop, -1};
inline constexpr Control kProgressWheel1{"ProgressWheel1", QRect(204, 365, 16, 16), LockLeft | LockBottom, -1};

inline constexpr const char* kOpenCaption = "Open";
inline constexpr const char* kCancelCaption = "Cancel";
inline constexpr const char* kDriveText = "Oriven Vol:";
inline constexpr const char* kOrivenHelp = "Choose the Oriven Volume";
inline constexpr const char* kHeadings[] = {"Name", "Length (h:m:s)", "Date"};
inline constexpr int kColumnWidths[] = {350, 100, 150};
inline constexpr int kTimerPeriodMs = 50;

}  // namespace BrowserWindowLayout
